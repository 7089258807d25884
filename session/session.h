#pragma once

#include "platform/code_page.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace db {
class Connection;
}

namespace session {

// The message for a settings file without a database name.
extern const QString kMissingSettingsMessage;

// How long the client waits for a server to answer an attach before it
// gives up: a host that takes the connection and never answers would
// otherwise hold it for minutes.
constexpr int kConnectTimeoutSeconds = 15;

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
    // When above 0, the attachments a run may read on in place of the
    // settings file's (see Session::attachments).
    int attachments = 0;

    SessionOptions();
};

// tovek.ini in the folder of the running program, as the suite's programs
// read it: where the system keeps the user's own copy of it (Windows'
// VirtualStore), that copy.
QString defaultSettingsFile();
// That copy, for the texts that say which file was read; empty where the
// settings file is tovek.ini beside the program itself.
QString settingsCopyInUse();

// The attachments a run may read on, from the text of the setting: a whole
// number from 1 up to kMostAttachments (more is taken as that many);
// anything else is the check's default.
constexpr int kMostAttachments = 32;
int attachmentsSetting(const QString &text);

// From the suite's settings file to an open connection, the same for the
// window and the command line: the process decimal separator fixed to ".",
// the database name and the password read from the settings file, then the
// attachment.
class Session {
public:
    explicit Session(SessionOptions options = {});
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // Fixes the decimal separator and reads the settings file (never writing
    // it). False when no database name results: the caller tells the user
    // kMissingSettingsMessage and attempts no connection.
    bool readSettings();

    // Loads the client library on this thread, which then holds what the
    // library keeps per thread from the start, as it did when it attached
    // here; an error carries the loader's text.
    void loadClient() const;
    // Attaches a connection of this session where it is not open or was
    // lost, with the settings read at start; for a run that owns it.
    static void attach(db::Connection &connection);
    // At the end of a run, on its thread: closes the attachment where the
    // database is a file that the embedded engine of this process opened,
    // which then holds the file only while a run reads it, so that the
    // suite's other programs can open it between runs (the next run attaches
    // again). An attachment through a server stays open. Throws nothing: an
    // attachment it cannot ask stays as it is.
    static void release(db::Connection &connection) noexcept;
    // Holding the connection, connected and not lost.
    bool isConnected() const;

    // The connection, for a run to own until it ends: the one held, or a
    // new one made from the settings when the last one did not come back
    // (a run stopped while attaching keeps its own until the client gives up).
    std::unique_ptr<db::Connection> takeConnection();
    void giveBack(std::unique_ptr<db::Connection> connection);
    // Closes the attachment held between runs, on this thread.
    void closeConnection();
    const QString &databaseName() const { return databaseName_; }
    const QString &settingsFile() const { return options_.settingsFile; }
    // How many attachments a run through a server may read tables on at
    // once: [DATUMKONTROLL] Attachments in the settings file (a server
    // that counts connections, as a licence may, is given 1), else the
    // check's default.
    int attachments() const { return attachments_; }

private:
    std::unique_ptr<db::Connection> makeConnection() const;

    SessionOptions options_;
    // What readSettings() found, for connections made later.
    QString databaseName_;
    QStringList parameters_;
    platform::TextEncoding settingsEncoding_ = platform::TextEncoding::Utf8;
    int attachments_;
    std::unique_ptr<db::Connection> connection_;
};

}  // namespace session
