/*
 * Drives the main window in-process through faults: a server that dies in the middle of a scan,
 * databases that cannot be opened, and a settings file that must come out of a run untouched. Each
 * test makes a FaultFixture, has it create the form on a database name or on settings text, and
 * starts runs with runToEnd inside closingBoxes, which hands back the message boxes seen
 * meanwhile. What the fixture collected at start-up, those boxes, the findings view and the
 * controller's state are then compared with what the fault should leave behind.
 */
#include "check/run_hold.h"
#include "platform/format_settings.h"
#include "tests/app/app_test_support.h"
#include "tests/support/own_server.h"
#include "tests/support/qt_printers.h"
#include "tests/support/run_events.h"
#include "tests/support/swedish_formats.h"
#include "tests/support/test_database.h"
#include "tests/window/form_fixture.h"
#include "window/findings_model.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>

namespace {

using window::MainWindow;

struct FaultFixture : guitest::FormFixture {
    FaultFixture()
    {
        // Both steps belong in the constructor so that they are done before a test calls create()
        // or createOn().
        apptest::ensureProgramApplication();
        options.clientLibraryName = platform::defaultClientLibraryName();
    }
};

TEST(Faults, ServerKilledInTheMiddleOfAScan)
{
    guitest::ScratchFolder serverFolder;
    fbtest::OwnServer server(serverFolder.file(QStringLiteral("server")));
    ASSERT_TRUE(server.started());
    // Hours without a leading zero: times before ten o'clock are findings.
    fbtest::ScopedFormats formats(fbtest::swedishFormats(false));

    fbtest::TestDatabase::Options options;
    options.serverAddress = server.address();
    options.password = server.password();
    fbtest::TestDatabase database(options);
    // Far more rows than the client fetches ahead of the run (a batch of a
    // thousand rows at most), so that the run still needs the server.
    database.execute({
        "create table BIG (NR integer not null primary key, D date)",
        "execute block as declare i integer = 0; begin while (i < 10000) do begin "
        "insert into BIG values (:i, cast('2014-01-01' as date) + :i / 24.0); i = i + 1; end end",
    });
    database.disconnect();

    FaultFixture fixture;
    MainWindow &form =
        fixture.createOn(database.connectionName(), "[PASSWORD]\r\nSYSDBA=" + server.password().toUtf8() + "\r\n");
    ASSERT_TRUE(fixture.startupBoxes.empty());
    ASSERT_TRUE(form.controller().isConnected());
    form.show();

    // Kill the server while the run waits for its third row, once the first
    // findings are on screen.
    check::RunHold afterTwo(check::RunPoint::RowFetch, QStringLiteral("BIG"), 2);
    // runToEnd does not return until the run is over, so the kill has to come from a timer that
    // fires while it waits.
    QTimer killer;
    bool killed = false;
    QObject::connect(&killer, &QTimer::timeout, [&] {
        // The hold alone is not enough: findings must also have reached the view, a heading line
        // and at least two more. The flag lets the kill happen once although the timer keeps
        // firing every 5 ms. Release comes after the kill, so that the held run goes on against a
        // server that is already gone.
        if (!killed && afterTwo.reached() && guitest::logLines(*form.findingsView).size() >= 3) {
            server.kill();
            killed = true;
            afterTwo.release();
        }
    });
    killer.start(5);
    QElapsedTimer clock;
    clock.start();
    auto boxes = guitest::closingBoxes([&] { EXPECT_TRUE(guitest::runToEnd(form)); });
    killer.stop();
    // Without this a run that finished early would be judged as if it had met the fault.
    ASSERT_TRUE(killed) << "the run ended before the server could be killed";
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.front().objectName, "platformErrorBox");
    EXPECT_TRUE(boxes.front().text.contains(QStringLiteral("connection"), Qt::CaseInsensitive))
        << boxes.front().text.toStdString();
    const QStringList lines = guitest::logLines(*form.findingsView);
    std::printf("%lld lines before the server went\n", static_cast<long long>(lines.size()));
    EXPECT_GE(lines.size(), 3);
    // Rows at one to nine o'clock are findings: the run ended before it read them all.
    int findingRows = 0;
    // 10000 rows are 416 whole days and 16 hours, and each of those 417 days, the last one
    // included, has its nine hours from one to nine: 3753 findings. With the table's heading a
    // complete log would have at least 3754 lines, so a broken one must have fewer.
    for (int i = 0; i < 10000; ++i)
        findingRows += i % 24 >= 1 && i % 24 <= 9 ? 1 : 0;
    EXPECT_LT(lines.size(), 1 + findingRows);
    EXPECT_TRUE(lines.front().startsWith(u"BIG "));
    // A run that completes writes this line, as the settings file test below shows; a broken run
    // must not claim it.
    EXPECT_FALSE(lines.contains(QStringLiteral("Klar.")));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(form.runButton->isEnabled());

    // Again: a clear error, at once, and the lines of the broken run stay.
    clock.restart();
    boxes = guitest::closingBoxes([&] { EXPECT_TRUE(guitest::runToEnd(form)); });
    EXPECT_LT(clock.elapsed(), 10000);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(boxes.front().text.isEmpty());
    // Equality with the earlier list shows both that the failed attempt cleared nothing and that
    // it added nothing.
    EXPECT_EQ(guitest::logLines(*form.findingsView), lines);
    EXPECT_TRUE(form.runButton->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A header page claiming an on-disk structure of the previous major version.
bool makeOlderOnDiskVersion(const QString &path)
{
    // ReadWrite keeps the existing contents, so only the two bytes written below change. The
    // destructor closes the file before the caller goes on to use it.
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    // The page header takes 16 bytes; the page size and the version follow.
    file.seek(18);
    // Low byte first, this is the 16-bit value 0x800B: eleven in the low byte, with the top bit
    // set. The cast is needed where char is signed, since 0x80 does not fit there and braces
    // forbid the narrowing.
    const char odsEleven[2] = {0x0B, char(0x80)};
    return file.write(odsEleven, 2) == 2;
}

TEST(Faults, DatabasesThatCannotBeOpenedAreReportedAtStartup)
{
    guitest::ScratchFolder folder;
    guitest::writeFile(folder.file(QStringLiteral("text.fdb")), QByteArray(16384, 'x'));
    QString olderVersion;
    {
        fbtest::TestDatabase database;
        // Detached before the copy is taken, so that this connection no longer has the file in
        // use.
        database.disconnect();
        olderVersion = folder.file(QStringLiteral("older.fdb"));
        ASSERT_TRUE(QFile::copy(database.path(), olderVersion));
    }
    ASSERT_TRUE(makeOlderOnDiskVersion(olderVersion));

    const struct {
        const char *name;
        QString databaseName;
        // A part of the client's message, looked for both in the box at start-up and in the one
        // after a run.
        QString expected;
    } rows[] = {
        {"a text file", folder.file(QStringLiteral("text.fdb")), "not a valid database"},
        {"a folder", folder.path(), "I/O error"},
        {"a missing file", folder.file(QStringLiteral("saknas.fdb")), "No such file or directory"},
        {"a port nobody listens on", QStringLiteral("127.0.0.1/1:/data/tovek.fdb"), "Failed to establish a connection"},
        {"another on-disk version", olderVersion, "unsupported on-disk structure"},
    };
    for (const auto &row : rows) {
        // A fresh fixture for each row, so that startupBoxes holds that row's box alone.
        FaultFixture fixture;
        QElapsedTimer clock;
        clock.start();
        MainWindow &form = fixture.createOn(row.databaseName);
        EXPECT_LT(clock.elapsed(), 10000) << row.name;
        ASSERT_EQ(fixture.startupBoxes.size(), 1u) << row.name;
        const guitest::SeenBox &box = fixture.startupBoxes.front();
        EXPECT_EQ(box.objectName, "platformErrorBox") << row.name;
        EXPECT_TRUE(box.text.contains(row.expected)) << row.name << ": " << box.text.toStdString();
        // The error has to come up before the main window is shown.
        EXPECT_FALSE(box.mainWindowVisible) << row.name;
        EXPECT_FALSE(form.terminateRequested()) << row.name;
        EXPECT_FALSE(form.controller().attachSucceeded()) << row.name;
        // The window runs on without a connection; "Kör" tries to attach
        // again and shows the client's reason once more.
        const auto boxes = guitest::closingBoxes([&] { EXPECT_TRUE(guitest::runToEnd(form)); });
        ASSERT_EQ(boxes.size(), 1u) << row.name;
        EXPECT_TRUE(boxes.front().text.contains(row.expected)) << row.name << ": " << boxes.front().text.toStdString();
        EXPECT_FALSE(form.controller().attachSucceeded()) << row.name;
    }
}

TEST(Faults, TheSettingsFileIsNeverWritten)
{
    fbtest::TestDatabase database;
    database.execute({"create table T (D date)", "insert into T values ('2014-06-05')"});
    database.disconnect();
    FaultFixture fixture;
    const QByteArray ini = "[COMMON]\r\nDatabaseName=" + database.path().toUtf8() + "\r\n[PASSWORD]\r\nSYSDBA=x\r\n";
    fixture.writeSettings(ini);
    const QString path = fixture.folder.file(QStringLiteral("tovek.ini"));
    // Taken before the form exists. Comparing contents alone would miss a rewrite with the same
    // bytes; the time of change can reveal it.
    const QDateTime modified = QFileInfo(path).lastModified();
    MainWindow &form = fixture.create();
    ASSERT_TRUE(form.controller().attachSucceeded());
    guitest::closingBoxes([&] { EXPECT_TRUE(guitest::runToEnd(form)); });
    EXPECT_EQ(guitest::logLines(*form.findingsView), (QStringList{"Klar.", "Hittade inga felaktiga datum"}));
    // The form is destroyed before the file is compared, so that anything written on closing would
    // show as well.
    fixture.form.reset();
    EXPECT_EQ(guitest::readFile(path), ini);
    EXPECT_EQ(QFileInfo(path).lastModified(), modified);
}

}  // namespace
