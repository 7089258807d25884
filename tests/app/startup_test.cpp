/*
 * Starts the window with different tovek.ini contents and checks the one box that may come up,
 * whether the program asks to end, and what state the controller is left in. A missing database
 * name ends the program, while a library that cannot be loaded or a failed attach leaves it
 * running without a connection. The last test starts successfully and then looks at the server's
 * monitoring tables to see that the window has let go of the database. Format settings and the
 * current folder belong to the whole process, so tests that change them also set them again.
 */
#include "db/connection.h"
#include "db/dataset.h"
#include "db/transaction.h"
#include "platform/format_settings.h"
#include "tests/app/app_test_support.h"
#include "tests/support/qt_printers.h"
#include "tests/support/test_database.h"
#include "tests/window/form_fixture.h"

#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString kTitle = QStringLiteral("TovekExport Betalningar");
const QString kMissingSettings =
    QStringLiteral("Se till att detta program ligger i samma mapp som tovek.ini (dvs där övriga Tovek-program ligger)");

// The base fixture is built before this constructor's body runs, so the application is ensured
// after it but before a test calls create().
struct StartupFixture : guitest::FormFixture {
    StartupFixture() { apptest::ensureProgramApplication(); }
};

// Goes back to the folder it found when it goes.
struct CurrentFolder {
    // Initialised before the constructor's body changes the folder, so it holds the folder to go
    // back to.
    QString previous = QDir::currentPath();
    explicit CurrentFolder(const QString &path) { QDir::setCurrent(path); }
    ~CurrentFolder() { QDir::setCurrent(previous); }
};

TEST(Startup, WithoutADatabaseNameTheMessageIsShownAndTheProgramEnds)
{
    const struct {
        const char *name;
        QByteArray ini;  // beside the program; nothing when empty
        bool iniInCurrentFolder;
    } rows[] = {
        {"no file beside the program, one in the current folder", {}, true},
        {"empty value", "[COMMON]\r\nDatabaseName=\r\n[PASSWORD]\r\nSYSDBA=x\r\n", false},
        {"value of blanks", "[COMMON]\r\nDatabaseName =    \r\n", false},
        {"no key", "[COMMON]\r\nDatabase=/data/tovek.fdb\r\n", false},
        {"no section", "[GEMENSAM]\r\nDatabaseName=/data/tovek.fdb\r\n", false},
    };
    for (const auto &row : rows) {
        StartupFixture fixture;
        guitest::ScratchFolder elsewhere;
        if (!row.ini.isEmpty())
            fixture.writeSettings(row.ini);
        // This file names a database, so a program that read the current folder instead of its own
        // would not show the missing-settings message.
        if (row.iniInCurrentFolder)
            guitest::writeFile(elsewhere.file(QStringLiteral("tovek.ini")),
                               "[COMMON]\r\nDatabaseName=/data/tovek.fdb\r\n");
        // Declared after elsewhere and therefore destroyed first: the process leaves the scratch
        // folder before that object goes.
        CurrentFolder current(elsewhere.path());

        window::MainWindow &form = fixture.create();
        // One box, the message: the client library (which cannot be loaded
        // here) was not asked for.
        ASSERT_EQ(fixture.startupBoxes.size(), 1u) << row.name;
        const guitest::SeenBox &box = fixture.startupBoxes.front();
        EXPECT_EQ(box.objectName, "platformMessageBox") << row.name;
        EXPECT_EQ(box.title, kTitle) << row.name;
        EXPECT_EQ(box.text, kMissingSettings) << row.name;
        EXPECT_FALSE(box.mainWindowVisible) << row.name;
        EXPECT_TRUE(form.terminateRequested()) << row.name;
        EXPECT_FALSE(form.controller().attachSucceeded()) << row.name;
        // Also holds for the value of blanks, which counts as no name at all.
        EXPECT_EQ(form.controller().databaseName(), "") << row.name;
    }
}

TEST(Startup, LongValueIsCutAndAMissingLibraryIsNamedWithoutAPeriod)
{
    StartupFixture fixture;
    QString longName = QStringLiteral("/data/");
    // Six characters plus 300 rounds of ten give 3006, which the truncation brings to exactly
    // 3000.
    while (longName.size() < 3000)
        longName += QStringLiteral("åbcdefghij");
    longName.truncate(3000);
    fixture.writeSettings("[COMMON]\r\nDatabaseName=" + longName.toUtf8() + "\r\n");
    window::MainWindow &form = fixture.create();

    // The limit counts characters, not bytes: each å takes two bytes in UTF-8, so a cut at 2047
    // bytes would leave fewer characters than this.
    EXPECT_EQ(form.controller().databaseName().size(), 2047);
    EXPECT_EQ(form.controller().databaseName(), longName.left(2047));
    ASSERT_EQ(fixture.startupBoxes.size(), 1u);
    const guitest::SeenBox &box = fixture.startupBoxes.front();
    EXPECT_EQ(box.objectName, "platformErrorBox");
    EXPECT_EQ(box.title, kTitle);
    // The fixture's default options name a library that does not exist. The text ends in a blank,
    // with no period after it.
    EXPECT_EQ(box.text, "Can't load library libnot-a-client-library.so ");
    EXPECT_FALSE(box.mainWindowVisible);
    // Unlike a missing database name, a library that fails to load does not ask the program to
    // end.
    EXPECT_FALSE(form.terminateRequested());
    EXPECT_FALSE(form.controller().attachSucceeded());
}

TEST(Startup, FailedAttachIsShownBeforeTheWindowWhichThenRunsWithoutAConnection)
{
    StartupFixture fixture;
    fixture.options.clientLibraryName = platform::defaultClientLibraryName();
    // Nothing creates this file, so the real client library loads and it is the attach that fails.
    const QString missing = fixture.folder.file(QStringLiteral("saknas.fdb"));
    fixture.writeSettings("[COMMON]\r\nDatabaseName=" + missing.toUtf8() + "\r\n");
    window::MainWindow &form = fixture.create();

    ASSERT_EQ(fixture.startupBoxes.size(), 1u);
    const guitest::SeenBox &box = fixture.startupBoxes.front();
    EXPECT_EQ(box.objectName, "platformErrorBox");
    EXPECT_EQ(box.title, kTitle);
    // The client's own description names the file it could not open.
    EXPECT_TRUE(box.text.contains(missing)) << box.text.toStdString();
    EXPECT_FALSE(box.mainWindowVisible);
    EXPECT_FALSE(form.terminateRequested());
    EXPECT_FALSE(form.controller().attachSucceeded());

    // The window must still be usable after the failure, and the error stays in its box: neither
    // the log nor the label repeats it.
    form.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_TRUE(guitest::logLines(*form.findingsView).isEmpty());
    EXPECT_EQ(form.statementLabel->text(), "");
}

TEST(Startup, ConnectsToTheNamedDatabaseWithThePointAsDecimalSeparator)
{
    fbtest::TestDatabase database;  // outlives the window's attachment
    database.disconnect();
    StartupFixture fixture;
    fixture.options.clientLibraryName = platform::defaultClientLibraryName();
    // A comma is set first, so that the point found after start-up can only come from start-up
    // itself.
    platform::FormatSettings comma = platform::currentFormatSettings();
    comma.decimalSeparator = u',';
    platform::setCurrentFormatSettings(comma);

    fixture.writeSettings("; the suite's settings\r\n[COMMON]\r\nDatabaseName=" + database.path().toUtf8() +
                          "\r\n[PASSWORD]\r\nSYSDBA=masterkey\r\n");
    window::MainWindow &form = fixture.create();

    EXPECT_TRUE(fixture.startupBoxes.empty());
    EXPECT_TRUE(form.controller().attachSucceeded());
    EXPECT_EQ(form.controller().databaseName(), database.path());
    EXPECT_EQ(platform::currentFormatSettings().decimalSeparator, u'.');
    EXPECT_EQ(platform::decimalSeparator(), u'.');
    EXPECT_FALSE(form.terminateRequested());
    // As the engine sees it from an attachment of the test's own: the
    // window attached to the file at start and let go of it, so that the
    // suite's other programs can open it until "Kör"; nothing is read, so
    // no transaction is left either.
    {
        db::Connection own;
        own.databaseName = database.path();
        own.setConnected(true);
        // Both counts run in this one transaction. The engine keeps one snapshot of its monitoring
        // tables for a transaction, so they describe the same moment.
        db::DbTransaction look(own, {"read", "read_committed", "rec_version", "nowait"});
        const auto count = [&](const QString &sql) {
            db::Dataset monitor;
            monitor.setDatabase(&own);
            monitor.setTransaction(&look);
            monitor.selectSql = QStringList{sql};
            monitor.open();
            return monitor.field(0).asString();
        };
        // Leaves out the test's own attachment and the engine's system ones; what remains would be
        // the window's.
        EXPECT_EQ(count("select count(*) from mon$attachments where mon$attachment_id <> current_connection "
                        "and mon$system_flag = 0"),
                  "0");
        EXPECT_EQ(count("select count(*) from mon$transactions where mon$attachment_id <> current_connection"), "0");
    }
    // Start-up changed settings that the whole process shares, and they would otherwise stay
    // changed for the tests that run after this one.
    platform::setCurrentFormatSettings(comma);
    platform::reloadFormatSettings();
}

}  // namespace
