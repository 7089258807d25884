#pragma once

#include <QString>

#include <stdexcept>

namespace check {

// An error of the check's own, not of the database; what() is UTF-8.
class CheckError : public std::runtime_error {
public:
    explicit CheckError(const QString &message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString &message() const { return message_; }

private:
    QString message_;
};

}  // namespace check
