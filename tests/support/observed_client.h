#pragma once

#include <QString>

namespace fbtest {

// The real client with its cancel observed (observed_fbclient.cpp): a
// connection whose libraryName is libraryName() sends its cancels through
// it. Making one resets what it has seen and sets how long each cancel
// waits before it reaches the client.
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

private:
    void *library_ = nullptr;
};

}  // namespace fbtest
