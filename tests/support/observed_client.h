#pragma once

#include <QString>

namespace fbtest {

// The real client with its cancel and its fetches observed
// (observed_fbclient.cpp): a connection whose libraryName is libraryName()
// makes its calls through it. Making one resets what it has counted of the
// cancels and the statements, and sets how long each cancel waits before
// it reaches the client.
class ObservedClient {
public:
    explicit ObservedClient(int cancelDelayMs = 0);

    static QString libraryName();
    // Whether the library loaded and finds the real client's cancel.
    bool usable() const;
    // Cancels sent since the reset, in all and from the calling thread.
    int cancels() const;
    int cancelsFromThisThread() const;
    // Cancels that have been called and not yet returned.
    int cancelsUnderWay() const;
    // Fetches that have been called and not yet returned, of statements
    // whose text contains the given text: a fetch the server works on, or
    // that waits on a server that does not answer.
    int fetchesUnderWay(const QString &containing) const;
    // Statements prepared, attachments made and statement handles
    // allocated since the reset.
    int prepares() const;
    int attaches() const;
    int allocations() const;

private:
    void *library_ = nullptr;
};

}  // namespace fbtest
