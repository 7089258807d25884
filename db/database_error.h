#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace db {

// The one error type of the database layer. For a failed client call the
// message is the client's whole description of the failure, one line per
// entry of the status vector.
class DatabaseError : public std::exception {
public:
    explicit DatabaseError(QString message, int sqlCode = 0, long engineCode = 0);

    const QString &message() const { return message_; }
    int sqlCode() const { return sqlCode_; }
    long engineCode() const { return engineCode_; }
    const char *what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    int sqlCode_;
    long engineCode_;
    QByteArray utf8_;
};

}  // namespace db
