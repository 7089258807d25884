#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace platform {

// The base of every error the program reports: the database's, the check's
// and the files'. A front end catches this one type and shows message().
class Error : public std::exception {
public:
    explicit Error(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}

    const QString &message() const { return message_; }
    const char *what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

// The message as an error box shows it: a period is added when the last
// character's code is above that of the period (a letter or digit, not a
// period, blank or line break).
QString withClosingPeriod(const QString &message);

// The text of whatever exception is being handled; call only inside a catch block.
QString currentExceptionText();

}  // namespace platform
