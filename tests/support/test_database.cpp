/*
 * Creates a Firebird database file through the client's C API, runs statements in it and drops it
 * again, turning error statuses into exceptions. The constructor settles server, password and path
 * in that order, since the connection name and parameter block are built from them. The state the
 * methods share is handle_: zero means no attachment, and execute() and the destructor then attach
 * again, so a test may call disconnect() and carry on. Only the destructor swallows errors.
 */
#include "tests/support/test_database.h"

#include "platform/os.h"
#include "tests/support/test_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QUuid>

#include <ibase.h>

#include <stdexcept>

namespace fbtest {

namespace {

// isc_db_handle is a number on 64-bit systems and a pointer on 32-bit ones;
// the cast that fits either is the C one.
std::uintptr_t stored(isc_db_handle handle)
{
    return (std::uintptr_t)handle;  // NOLINT(cppcoreguidelines-pro-type-cstyle-cast)
}

isc_db_handle restored(std::uintptr_t handle)
{
    return (isc_db_handle)handle;  // NOLINT(cppcoreguidelines-pro-type-cstyle-cast)
}

// fb_interpret writes one message per call and moves the cursor past it, returning 0 at the end,
// so a status with several messages becomes several lines.
std::string statusText(const ISC_STATUS *status)
{
    std::string text;
    char buffer[1024];
    const ISC_STATUS *cursor = status;
    while (fb_interpret(buffer, sizeof buffer, &cursor) > 0) {
        if (!text.empty())
            text += '\n';
        text += buffer;
    }
    return text;
}

// An error is a 1 in the first element with a nonzero code in the second; anything else passes
// without a throw.
void check(const ISC_STATUS *status, const QString &what)
{
    if (status[0] == 1 && status[1] != 0)
        throw std::runtime_error(what.toStdString() + ": " + statusText(status));
}

// Stops the embedded engine's threads before the process ends, so that exit
// (and a leak checker's scan at exit) does not race them.
struct EngineShutdownAtExit {
    ~EngineShutdownAtExit() { fb_shutdown(0, fb_shutrsn_app_stopped); }
} engineShutdownAtExit;

}  // namespace

QString scratchFolder()
{
    const QString folder = qEnvironmentVariable("DK_TEST_TMP", QStringLiteral(DK_DEFAULT_TEST_TMP));
    QDir().mkpath(folder);
    return folder;
}

namespace {
TestServer requiredServer()
{
    const TestServer server = testServer();
    if (!server.available())
        throw std::runtime_error(
            "the tests' databases go through the test server, and none runs "
            "(DK_SERVER_STATE, scripts/fbserver.sh)");
    return server;
}
}  // namespace

QString attachName(const QString &path)
{
    return kThroughTheServer ? requiredServer().address + u':' + path : path;
}

QString attachPassword()
{
    return kThroughTheServer ? requiredServer().password : QString();
}

TestDatabase::TestDatabase() : TestDatabase(Options{}) {}

TestDatabase::TestDatabase(const Options &options) : options_(options)
{
    // Only an empty address is filled in, so a caller that names a server keeps its own password
    // too.
    if (kThroughTheServer && options_.serverAddress.isEmpty()) {
        const TestServer server = requiredServer();
        options_.serverAddress = server.address;
        options_.password = server.password;
    }
    platform::useUtf8ForFileNames();
    const QString fileName = options.fileName.isEmpty()
                                 ? QStringLiteral("t-%1.fdb").arg(QUuid::createUuid().toString(QUuid::Id128))
                                 : options.fileName;
    path_ = QDir(scratchFolder()).filePath(fileName);
    // A fixed file name may be left from an earlier run, and creating over an existing database
    // fails.
    QFile::remove(path_);

    const QByteArray dpb = parameterBlock(true);
    const QByteArray name = connectionName().toUtf8();
    ISC_STATUS_ARRAY status = {};
    isc_db_handle db = 0;
    isc_create_database(status, short(name.size()), name.constData(), &db, short(dpb.size()), dpb.constData(), 0);
    check(status, QStringLiteral("create database ") + path_);
    // Reached only on success: when check() throws, the destructor does not run for the unfinished
    // object.
    handle_ = stored(db);
}

TestDatabase::~TestDatabase()
{
    // Dropping needs an attachment, which a test may have closed. Nothing may escape a destructor,
    // so a failed attach ends here and the file is still removed below.
    try {
        if (!handle_)
            attach();
        ISC_STATUS_ARRAY status = {};
        isc_db_handle db = restored(handle_);
        isc_drop_database(status, &db);
        if (status[0] == 1 && status[1] != 0) {
            ISC_STATUS_ARRAY ignored = {};
            // A failed drop leaves the attachment open; detaching releases it.
            isc_detach_database(ignored, &db);
        }
    } catch (...) {
    }
    handle_ = 0;
    QFile::remove(path_);
}

QByteArray TestDatabase::parameterBlock(bool creating) const
{
    QByteArray dpb;
    dpb.append(char(isc_dpb_version1));
    // Each entry is a code, one length byte and the value, so a value can have at most 255 bytes.
    auto add = [&](char code, const QByteArray &value) {
        dpb.append(code);
        dpb.append(char(value.size()));
        dpb.append(value);
    };
    // Numbers go as four bytes, lowest first: 8192 (0x2000) becomes 00 20 00 00.
    auto addNumber = [&](char code, int value) {
        dpb.append(code);
        dpb.append(char(4));
        for (int shift = 0; shift < 32; shift += 8)
            dpb.append(char((value >> shift) & 0xFF));
    };
    add(isc_dpb_user_name, "SYSDBA");
    if (!options_.password.isEmpty())
        add(isc_dpb_password, options_.password.toUtf8());
    add(isc_dpb_lc_ctype, "ISO8859_1");
    // File names go as UTF-8 whatever the process locale is.
    add(isc_dpb_utf8_filename, "");
    if (creating) {
        addNumber(isc_dpb_sql_dialect, options_.dialect);
        addNumber(isc_dpb_page_size, 8192);
        add(isc_dpb_set_db_charset, "ISO8859_1");
        // Throwaway files need no synchronous writes; DDL-heavy tests run ten times faster.
        addNumber(isc_dpb_force_write, 0);
    }
    return dpb;
}

QString TestDatabase::connectionName() const
{
    return options_.serverAddress.isEmpty() ? path_ : options_.serverAddress + u':' + path_;
}

// Overwrites handle_ without detaching, so callers first make sure it is zero.
void TestDatabase::attach()
{
    const QByteArray dpb = parameterBlock(false);
    const QByteArray name = connectionName().toUtf8();
    ISC_STATUS_ARRAY status = {};
    isc_db_handle db = 0;
    isc_attach_database(status, short(name.size()), name.constData(), &db, short(dpb.size()), dpb.constData());
    check(status, QStringLiteral("attach ") + path_);
    handle_ = stored(db);
}

void TestDatabase::disconnect()
{
    if (!handle_)
        return;
    ISC_STATUS_ARRAY status = {};
    isc_db_handle db = restored(handle_);
    isc_detach_database(status, &db);
    // Cleared whatever the detach returned, so the next execute() attaches afresh.
    handle_ = 0;
}

void TestDatabase::execute(const QString &statement)
{
    if (!handle_)
        attach();
    ISC_STATUS_ARRAY status = {};
    isc_db_handle db = restored(handle_);
    isc_tr_handle tr = 0;
    isc_start_transaction(status, &tr, 1, &db, 0, nullptr);
    check(status, QStringLiteral("start transaction"));
    const QByteArray bytes = statement.toLatin1();
    // Length 0 tells the client that the text ends at its null byte.
    isc_dsql_execute_immediate(status, &db, &tr, 0, bytes.constData(), static_cast<unsigned short>(options_.dialect),
                               nullptr);
    if (status[0] == 1 && status[1] != 0) {
        // The message is taken before the rollback, which gets a status array of its own so that
        // its result cannot replace the statement's error.
        const std::string text = statusText(status);
        ISC_STATUS_ARRAY ignored = {};
        isc_rollback_transaction(ignored, &tr);
        throw std::runtime_error(statement.toStdString() + ": " + text);
    }
    isc_commit_transaction(status, &tr);
    check(status, QStringLiteral("commit"));
}

void TestDatabase::execute(const QStringList &statements)
{
    // The first failure throws and skips the rest; the statements before it stay committed.
    for (const QString &statement : statements)
        execute(statement);
}

}  // namespace fbtest
