#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

namespace fbtest {

// Folder for the tests' scratch files (DK_TEST_TMP, else the system's temp folder).
QString scratchFolder();

// Whether the tests' databases go through the test run's server. On Windows
// the client is fbclient.dll alone, which has no embedded engine, so a file
// can only be reached through a server; on Linux the client library carries
// the engine and a file is opened directly.
constexpr bool kThroughTheServer =
#if defined(_WIN32)
    true;
#else
    false;
#endif

// The name to attach to the file at path by, and the password that takes:
// the path and no password, or through the test server where the tests'
// databases go through it (it throws when no server runs then).
QString attachName(const QString &path);
QString attachPassword();

// A database file created for one test and dropped when the object goes.
// Statements are sent in ISO8859_1, the character set the program reads in.
class TestDatabase {
public:
    struct Options {
        int dialect = 1;
        QString fileName;       // in the scratch folder; a unique name when empty
        QString serverAddress;  // "host/port" to create it through a server
        QString password;       // for the server
    };
    TestDatabase();
    explicit TestDatabase(const Options &options);
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    // Local file path.
    const QString &path() const { return path_; }
    // The name to attach by: the path, or "host/port:path" through a server.
    QString connectionName() const;
    // What the attachment by connectionName() takes; empty without a server.
    const QString &password() const { return options_.password; }

    // Runs each statement in a transaction of its own, committed at once.
    void execute(const QString &statement);
    void execute(const QStringList &statements);

    // Closes the test's own attachment (the file stays until destruction).
    void disconnect();

private:
    void attach();
    QByteArray parameterBlock(bool creating) const;

    Options options_;
    QString path_;
    // The client's attachment handle (isc_db_handle): a 32-bit number on
    // 64-bit systems, a pointer on 32-bit ones. Kept as the pointer-wide
    // integer so that this header needs no client header.
    std::uintptr_t handle_ = 0;
};

}  // namespace fbtest
