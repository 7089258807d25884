#pragma once

#include "db/connection.h"

#include <QString>

namespace session {

// The message for a settings file without a database name.
extern const QString kMissingSettingsMessage;

// Where start-up looks for things. The program uses the defaults; the
// command line and tests point them elsewhere.
struct SessionOptions {
    // The settings file: tovek.ini beside the program.
    QString settingsFile;
    // When not empty, the database to attach instead of the settings file's DatabaseName.
    QString databaseName;
    // The client library the connection loads at its first attempt.
    QString clientLibraryName;
    // A deployment's default password for the connection, which a password
    // for the user in the settings file overrides; none by default.
    QString defaultPassword;

    SessionOptions();
};

// tovek.ini in the folder of the running program.
QString defaultSettingsFile();

// From the suite's settings file to an open connection, the same for the
// window and the command line: the process decimal separator fixed to ".",
// the database name and the password read from the settings file, then the
// attachment.
class Session {
public:
    explicit Session(SessionOptions options = {});
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // Fixes the decimal separator and reads the settings file (never writing
    // it). False when no database name results: the caller tells the user
    // kMissingSettingsMessage and attempts no connection.
    bool readSettings();

    // Attaches to the database read by readSettings(); errors carry the
    // client's own text. Attaching again after a failed or lost attachment
    // uses the same settings.
    void connect();
    // Connected and not lost.
    bool isConnected() const;

    db::Connection &connection() { return connection_; }
    const QString &databaseName() const { return connection_.DBName; }

private:
    SessionOptions options_;
    db::Connection connection_{QStringLiteral("Form1.Database")};
};

}  // namespace session
