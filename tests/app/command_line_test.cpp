#include "platform/format_settings.h"
#include "report/log_file.h"
#include "tests/app/app_test_support.h"
#include "tests/support/qt_printers.h"
#include "tests/support/holding_program.h"
#include "tests/support/kernel_waits.h"
#include "tests/support/run_events.h"
#include "tests/support/silent_server.h"
#include "tests/support/swedish_formats.h"
#include "tests/support/test_database.h"
#include "tests/support/test_server.h"
#include "tests/window/form_fixture.h"
#include "tests/window/run_support.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <optional>
#include <fcntl.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using fbtest::kEventWaitMs;
using fbtest::kStopBoundMs;

// What the program did, run as a child, and how long it lived.
struct Ran {
    int status = -1;
    bool crashed = false;
    QByteArray out;
    QByteArray err;
    qint64 ms = -1;
};

// The environment of a server or a script: no display, no Qt platform.
QProcessEnvironment withoutDesktop()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "ISC_PASSWORD", "ISC_USER"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

// standardOutput, when given, is the file the child's standard output goes to.
Ran runProgram(const QString &program, const QStringList &arguments, QProcessEnvironment environment = withoutDesktop(),
               const std::function<void(QProcess &)> &meanwhile = {}, const QString &standardOutput = {})
{
    QProcess child;
    child.setProcessEnvironment(environment);
    if (!standardOutput.isEmpty())
        child.setStandardOutputFile(standardOutput);
    QElapsedTimer lived;
    lived.start();
    child.start(program, arguments);
    Ran ran;
    if (!child.waitForStarted(10000))
        return ran;
    if (meanwhile)
        meanwhile(child);
    if (!child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished();
    }
    ran.ms = lived.elapsed();
    ran.crashed = child.exitStatus() == QProcess::CrashExit;
    ran.status = ran.crashed ? -1 : child.exitCode();
    ran.out = child.readAllStandardOutput();
    ran.err = child.readAllStandardError();
    return ran;
}

const QString kProgram = QStringLiteral(DK_PROGRAM);
// The same program, with its run held where its environment says (held_program_driver.cpp).
const QString kHeldProgram = QStringLiteral(DK_HELD_PROGRAM);

// A database with findings under some regional formats and none under
// others, and key values that the suite's programs store in Windows-1252
// ("€" as byte 0x80, "–" as 0x96), which the log must keep as those bytes.
class CommandLine : public testing::Test {
protected:
    CommandLine()
    {
        guitest::ensureApplication();
        const QString euroKey =
            QStringLiteral("Pris ") + QChar(0x80) + QStringLiteral(" ") + QChar(0x96) + QStringLiteral(" 1");
        database.execute({
            "create table ORDRAR (ORDERNR integer not null primary key, AKTID integer, LEVERERAD date, BETALD date)",
            "insert into ORDRAR values (512, 77, '2014-06-05 09:30:00', '2014-06-05')",
            "insert into ORDRAR values (513, 78, '2014-06-15 13:45:07', '2014-12-24')",
            "insert into ORDRAR values (514, 79, null, '2014-06-05 00:00:00.5')",
            "create table PRISLISTA (NAMN varchar(20) not null primary key, GILTIG date)",
            "insert into PRISLISTA values ('" + euroKey + "', '2014-01-12 08:00:00')",
            // Never read, whatever it holds: a "$" in the name.
            "create table KASSA$LOGG (NR integer not null primary key, D date)",
            "insert into KASSA$LOGG values (1, '2014-06-05 09:30:00')",
        });
        database.disconnect();
        settings = folder.file(QStringLiteral("tovek.ini"));
        guitest::writeFile(settings, "[COMMON]\r\nDatabaseName=" + database.path().toUtf8() + "\r\n");
    }

    QStringList check(const QStringList &more = {}) const
    {
        return QStringList{QStringLiteral("--check"), QStringLiteral("--settings"), settings} + more;
    }

    fbtest::TestDatabase database;
    guitest::ScratchFolder folder;
    QString settings;
};

// What "Spara logg" writes after "Kör" in the window, under the formats.
QByteArray savedByTheWindow(const QString &databasePath, const platform::FormatSettings &formats)
{
    fbtest::ScopedFormats scoped(formats);
    guitest::FormFixture fixture;
    window::MainWindow &form = fixture.createOn(databasePath);
    if (!form.controller().attachSucceeded())
        return "<not connected>";
    platform::FormatSettings withPoint = formats;
    withPoint.decimalSeparator = u'.';
    platform::setCurrentFormatSettings(withPoint);
    if (!guitest::runToEnd(form))
        return "<run did not end>";
    const QString file = fixture.folder.file(QStringLiteral("logg.txt"));
    form.saveDialog.chooser = [&](QWidget *, const window::SaveFileDialog &) { return file; };
    form.saveButton->click();
    return guitest::readFile(file);
}

TEST_F(CommandLine, TextIsByteForByteWhatSparaLoggSavesUnderTheSameRegionalSettings)
{
    const struct {
        const char *name;
        const char *environment;  // LC_ALL of the child
        QLocale locale;
        bool findings;
    } rows[] = {
        {"C", "C", QLocale::c(), true},
        {"Swedish", "sv_SE.UTF-8", QLocale(QLocale::Swedish, QLocale::Sweden), false},
        {"US English", "en_US.UTF-8", QLocale(QLocale::English, QLocale::UnitedStates), true},
    };
    for (const auto &row : rows) {
        QProcessEnvironment environment = withoutDesktop();
        environment.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(row.environment));
        const Ran ran = runProgram(kProgram, check(), environment);
        const QByteArray window = savedByTheWindow(
            database.path(), platform::formatSettingsFromPatterns(platform::localePatterns(row.locale)));
        EXPECT_EQ(ran.status, row.findings ? 1 : 0) << row.name << ": " << ran.err.toStdString();
        EXPECT_EQ(ran.err, "") << row.name;
        EXPECT_EQ(ran.out, window) << row.name;
        EXPECT_TRUE(ran.out.endsWith(row.findings ? "Klar.\r\n" : "Klar.\r\nHittade inga felaktiga datum\r\n"))
            << row.name;
        if (row.findings) {
            // The key of the price list's row, in the bytes the database holds.
            EXPECT_TRUE(ran.out.contains("Pris \x80 \x96 1")) << row.name;
        }
    }
}

TEST_F(CommandLine, CsvAndJsonLinesCarryEachFindingAndASummary)
{
    QProcessEnvironment environment = withoutDesktop();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("en_US.UTF-8"));
    const Ran csv = runProgram(kProgram, check({"--format", "csv"}), environment);
    EXPECT_EQ(csv.status, 1) << csv.err.toStdString();
    const QList<QByteArray> records = csv.out.split('\n');
    ASSERT_GE(records.size(), 3);
    EXPECT_EQ(records[0], "table,key1,value1,key2,value2,key3,value3,column,text,stored\r");
    EXPECT_EQ(records[1], "ORDRAR,ORDERNR,512,AKTID,77,,,LEVERERAD,6/5/14 9:30:00 AM,2014-06-05T09:30:00\r");
    EXPECT_TRUE(csv.out.contains(QString::fromUtf8("PRISLISTA,NAMN,Pris € – 1,,,,,GILTIG").toUtf8()))
        << csv.out.toStdString();

    const Ran jsonl = runProgram(kProgram, check({"--format", "jsonl"}), environment);
    EXPECT_EQ(jsonl.status, 1) << jsonl.err.toStdString();
    QList<QByteArray> lines = jsonl.out.split('\n');
    ASSERT_EQ(lines.takeLast(), "");
    ASSERT_EQ(lines.size(), records.size() - 2 + 1);  // a finding per CSV record, then the summary
    const QJsonObject first = QJsonDocument::fromJson(lines.first()).object();
    EXPECT_EQ(first.value("type").toString(), "finding");
    EXPECT_EQ(first.value("column").toString(), "LEVERERAD");
    EXPECT_EQ(first.value("stored").toString(), "2014-06-05T09:30:00");
    const QJsonObject summary = QJsonDocument::fromJson(lines.last()).object();
    EXPECT_EQ(summary.value("type").toString(), "summary");
    EXPECT_EQ(summary.value("database").toString(), database.path());
    EXPECT_EQ(summary.value("settingsFile").toString(), settings);
    EXPECT_EQ(summary.value("dateFormat").toString(), "M/d/yy");
    EXPECT_EQ(summary.value("timeFormat").toString(), "h:mm:ss AMPM");
    EXPECT_EQ(summary.value("tables").toInt(), 2);
    EXPECT_EQ(summary.value("skippedTables").toArray(), QJsonArray{"KASSA$LOGG"});
    EXPECT_EQ(summary.value("rows").toInt(), 4);
    EXPECT_EQ(summary.value("findings").toInt(), lines.size() - 1);
    EXPECT_EQ(summary.value("outcome").toString(), "done");
    // The run's time in seconds, to the millisecond: a number no greater
    // than the time the whole program took.
    ASSERT_TRUE(summary.value("seconds").isDouble()) << lines.last().toStdString();
    EXPECT_LE(summary.value("seconds").toDouble(), jsonl.ms / 1000.0);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\"seconds\":[0-9]+\\.[0-9]{3},"))
                    .match(QString::fromUtf8(lines.last()))
                    .hasMatch())
        << lines.last().toStdString();

    // The diagnosis, as the window's summary gives it: under "M/d/yy" the
    // two-digit year shortens every finding, and the standard formats give none.
    const QJsonObject diagnosis = summary.value("diagnosis").toObject();
    EXPECT_EQ(diagnosis.value("findings").toInt(), lines.size() - 1);
    EXPECT_EQ(diagnosis.value("standardFormatsFindings").toInt(), 0);
    QStringList tokens;
    for (const QJsonValue cause : diagnosis.value("causes").toArray()) {
        const QJsonObject c = cause.toObject();
        tokens << c.value("format").toString() + u':' + c.value("token").toString();
        if (c.value("token").toString() == u"yy") {
            EXPECT_EQ(c.value("lengths").toArray(), QJsonArray{2});
            EXPECT_EQ(c.value("findings").toInt(), lines.size() - 1);
            EXPECT_EQ(c.value("formatText").toString(), "M/d/yy");
        }
    }
    EXPECT_TRUE(tokens.contains("date:yy")) << tokens.join(u' ').toStdString();
    EXPECT_TRUE(tokens.contains("time:AMPM")) << tokens.join(u' ').toStdString();

    EXPECT_TRUE(summary.value("note").isNull());

    // Under formats that rule out every finding, the summary says why no row was read.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("sv_SE.UTF-8"));
    const Ran swedish = runProgram(kProgram, check({"--format", "jsonl"}), environment);
    EXPECT_EQ(swedish.status, 0) << swedish.err.toStdString();
    const QJsonObject nothingRead = QJsonDocument::fromJson(swedish.out).object();
    EXPECT_EQ(nothingRead.value("rows").toInt(), 0) << swedish.out.toStdString();
    EXPECT_TRUE(nothingRead.value("note").toString().contains(QString::fromUtf8("inga rader behövde läsas")))
        << swedish.out.toStdString();
}

// --format csv-excel: the window's CSV for a spreadsheet, the fields
// separated by the list separator of the user's locale (";" under Swedish
// formats, whose numbers have a decimal comma), UTF-8 behind a byte-order
// mark; --format csv stays RFC 4180's whatever the locale.
TEST_F(CommandLine, CsvForASpreadsheetFollowsTheUsersListSeparator)
{
    const struct {
        const char *locale;
        const char *separator;
    } rows[] = {{"sv_SE.UTF-8", ";"}, {"de_DE.UTF-8", ";"}, {"en_US.UTF-8", ","}};
    for (const auto &row : rows) {
        QProcessEnvironment environment = withoutDesktop();
        environment.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(row.locale));
        // Hours without a leading zero: findings under every locale.
        const QStringList formats{"--date-format", "yyyy-MM-dd", "--time-format", "H:mm:ss"};
        const Ran excel = runProgram(kProgram, check(QStringList{"--format", "csv-excel"} + formats), environment);
        EXPECT_EQ(excel.status, 1) << row.locale << ": " << excel.err.toStdString();
        const Ran plain = runProgram(kProgram, check(QStringList{"--format", "csv"} + formats), environment);
        EXPECT_EQ(plain.status, 1) << row.locale << ": " << plain.err.toStdString();
        ASSERT_TRUE(excel.out.startsWith("\xEF\xBB\xBF")) << row.locale;
        const QList<QByteArray> records = excel.out.mid(3).split('\n');
        ASSERT_GE(records.size(), 3) << row.locale;
        EXPECT_EQ(QString::fromUtf8(records[0]),
                  QStringLiteral("table,key1,value1,key2,value2,key3,value3,column,text,stored\r")
                      .replace(u',', QString::fromLatin1(row.separator)))
            << row.locale;
        EXPECT_TRUE(plain.out.startsWith("table,key1,value1,")) << row.locale;
        // The same records, field for field.
        QString asPlain = QString::fromUtf8(excel.out.mid(3));
        asPlain.replace(QString::fromLatin1(row.separator), QStringLiteral(","));
        EXPECT_EQ(asPlain, QString::fromUtf8(plain.out)) << row.locale;
    }
}

TEST_F(CommandLine, OutputFileIsWrittenLikeSparaLoggAndOnlyWhenTheRunIsWhole)
{
    const QString output = folder.file(QStringLiteral("logg.txt"));
    guitest::writeFile(output, "gammalt");
    QProcessEnvironment environment = withoutDesktop();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    const Ran stdoutRun = runProgram(kProgram, check(), environment);
    const Ran fileRun = runProgram(kProgram, check({"--output", output}), environment);
    EXPECT_EQ(fileRun.status, 1);
    EXPECT_EQ(fileRun.out, "");
    EXPECT_EQ(guitest::readFile(output), stdoutRun.out);

    // A run that fails half-way leaves the old file as it was and no other file.
    guitest::writeFile(output, "gammalt");
    fbtest::TestDatabase::Options dialect3;
    dialect3.dialect = 3;
    fbtest::TestDatabase broken(dialect3);
    broken.execute({"create table A (D timestamp)", "insert into A values ('2014-06-05 09:30:00')",
                    "create table \"Odd name\" (D timestamp)"});
    broken.disconnect();
    const Ran failed = runProgram(kProgram, check({"--database", broken.path(), "--output", output}), environment);
    EXPECT_EQ(failed.status, 2);
    EXPECT_TRUE(failed.err.contains("Odd name")) << failed.err.toStdString();
    EXPECT_EQ(failed.err.count('\n'), 1) << failed.err.toStdString();
    EXPECT_EQ(guitest::readFile(output), "gammalt");
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"logg.txt", "tovek.ini"}));
}

// A run that fails at a table whose name a statement cannot write: the
// findings before it on standard output, and the error word for word on
// standard error and, for jsonl, in the summary.
TEST_F(CommandLine, AFailedRunWritesItsFindingsSoFarAndItsErrorWordForWord)
{
    fbtest::TestDatabase::Options dialect3;
    dialect3.dialect = 3;
    fbtest::TestDatabase broken(dialect3);
    broken.execute({"create table A (NR integer not null primary key, D timestamp)",
                    "insert into A values (1, '2014-06-05 09:30:00')", "create table \"Odd name\" (D timestamp)"});
    broken.disconnect();
    const QString error = QString::fromUtf8(
        "Tabellen \"Odd name\" läses inte: namnet kan inte skrivas utan "
        "citattecken, och en sats i SQL-dialekt 1 skulle då läsa en annan tabell");
    QProcessEnvironment environment = withoutDesktop();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("en_US.UTF-8"));

    const Ran text = runProgram(kProgram, check({"--database", broken.path()}), environment);
    EXPECT_EQ(text.status, 2);
    EXPECT_EQ(text.err, "datumkontroll: " + error.toUtf8() + ".\n");
    const QList<QByteArray> lines = text.out.split('\n');
    ASSERT_EQ(lines.size(), 3) << text.out.toStdString();  // A's header and finding, no "Klar."
    EXPECT_EQ(lines[0], "A" + QByteArray(19, ' ') + " NR" + QByteArray(18, ' ') + " " + QByteArray(41, ' ') + "\r");
    EXPECT_EQ(lines[1],
              QByteArray(21, ' ') + "1" + QByteArray(19, ' ') + " " + QByteArray(41, ' ') + " D=6/5/14 9:30:00 AM\r");
    EXPECT_EQ(lines[2], "");

    const Ran jsonl = runProgram(kProgram, check({"--database", broken.path(), "--format", "jsonl"}), environment);
    EXPECT_EQ(jsonl.status, 2);
    EXPECT_EQ(jsonl.err, "datumkontroll: " + error.toUtf8() + ".\n");
    QList<QByteArray> objects = jsonl.out.split('\n');
    ASSERT_EQ(objects.takeLast(), "");
    ASSERT_EQ(objects.size(), 2) << jsonl.out.toStdString();  // A's finding, the summary
    EXPECT_EQ(QJsonDocument::fromJson(objects[0]).object().value("table").toString(), "A");
    const QJsonObject summary = QJsonDocument::fromJson(objects[1]).object();
    EXPECT_EQ(summary.value("outcome").toString(), "failed");
    EXPECT_EQ(summary.value("error").toString(), error);
    EXPECT_EQ(summary.value("tablesRead").toInt(), 1);
    EXPECT_EQ(summary.value("findings").toInt(), 1);
}

// Every line on standard error names the program; an attach the client
// refused has a second line that says what to check.
TEST_F(CommandLine, BadInputGivesOneLineAndStatusTwo)
{
    guitest::writeFile(folder.file(QStringLiteral("utan-namn.ini")), "[COMMON]\r\n");
    const QString unreadable = folder.file(QStringLiteral("oläsbar.ini"));
    guitest::writeFile(unreadable, "[COMMON]\r\nDatabaseName=x\r\n");
    QFile::setPermissions(unreadable, QFileDevice::Permissions());
    const bool root = ::geteuid() == 0;
    const struct {
        const char *name;
        QStringList arguments;
        QString says;
        int lines = 1;
    } rows[] = {
        {"unknown option", {"--check", "--snabb"}, "snabb"},
        {"no --check", {"--settings", settings}, "--check"},
        {"unknown format", check({"--format", "xml"}), "xml"},
        {"attachments not a number", check({"--attachments", "many"}), "--attachments"},
        {"no attachment", check({"--attachments", "0"}), "--attachments"},
        {"too many attachments", check({"--attachments", "33"}), "--attachments"},
        {"a word that is no option", {"--check", "extra"}, "extra"},
        {"settings file missing", {"--check", "--settings", folder.file("saknas.ini")}, "saknas.ini"},
        {"no DatabaseName", {"--check", "--settings", folder.file("utan-namn.ini")}, "tovek.ini"},
        {"database cannot be opened", check({"--database", folder.file("saknas.fdb")}), "saknas.fdb", 2},
        {"output folder missing", check({"--output", folder.file("saknas/logg.txt")}), "No such file or directory"},
        {"output is a pipe or device", check({"--output", "/dev/full"}), "Not a regular file"},
        {"settings file unreadable", {"--check", "--settings", unreadable}, root ? "" : "Permission denied"},
    };
    for (const auto &row : rows) {
        if (QString(row.says).isEmpty())
            continue;  // root reads any file
        const Ran ran = runProgram(kProgram, row.arguments);
        EXPECT_FALSE(ran.crashed) << row.name;
        EXPECT_EQ(ran.status, 2) << row.name;
        EXPECT_EQ(ran.out, "") << row.name;
        EXPECT_EQ(ran.err.count('\n'), row.lines) << row.name << ": " << ran.err.toStdString();
        EXPECT_TRUE(QString::fromUtf8(ran.err).contains(row.says)) << row.name << ": " << ran.err.toStdString();
        for (const QByteArray &line : ran.err.chopped(1).split('\n'))
            EXPECT_TRUE(line.startsWith("datumkontroll: ")) << row.name << ": " << line.toStdString();
    }
    EXPECT_EQ(QDir(folder.path()).entryList({"logg*"}, QDir::Files), QStringList{});
}

// The client's common refusals of the attach: its own text on the first
// line, then what to check, each line named after the program.
TEST_F(CommandLine, ARefusedAttachSaysWhatToCheck)
{
    const fbtest::TestServer server = fbtest::testServer();
    const QString ini = folder.file(QStringLiteral("vägran.ini"));
    const struct {
        const char *name;
        QString database;
        QByteArray password;  // for [PASSWORD]
        bool held;            // another program holds the file meanwhile
        QByteArray client;    // of the client's own text
        QString hint;
    } rows[] = {
        {"login refused", server.address + u':' + database.path(), "fel", false, "Your user name and password",
         "Databasen godtog inte inloggningen: kontrollera lösenordet för SYSDBA under [PASSWORD] i " + ini +
             " eller i miljövariabeln ISC_PASSWORD."},
        {"file not found", folder.file(QStringLiteral("saknas.fdb")), "", false, "I/O error during \"open\"",
         "Databasfilen kunde inte öppnas: kontrollera sökvägen i DatabaseName under [COMMON] i " + ini + "."},
        {"server not reached", QStringLiteral("127.0.0.1/1:/tovek.fdb"), "", false,
         "Unable to complete network request to host \"127.0.0.1\"",
         "Databasservern svarade inte: kontrollera serverns adress i DatabaseName under [COMMON] i " + ini +
             " (server:sökväg eller server/port:sökväg) och att servern är igång."},
        {"file held by another program", database.path(), "", true, "I/O error during \"lock\"",
         "Databasfilen är öppen i ett annat program, som läser den med en databasmotor av sin egen (till exempel "
         "ett annat av Tovek-programmen): stäng det programmet och försök igen."},
    };
    for (const auto &row : rows) {
        if (row.database.startsWith(u':')) {
            ADD_FAILURE() << row.name << ": no test server running";
            continue;
        }
        QByteArray settingsText = "[COMMON]\r\nDatabaseName=" + row.database.toUtf8() + "\r\n";
        if (!row.password.isEmpty())
            settingsText += "[PASSWORD]\r\nSYSDBA=" + row.password + "\r\n";
        guitest::writeFile(ini, settingsText);
        std::optional<fbtest::HoldingProgram> other;
        if (row.held) {
            other.emplace(database.path());
            ASSERT_TRUE(other->attached()) << other->answer().toStdString();
        }
        const Ran ran = runProgram(kProgram, {"--check", "--settings", ini});
        other.reset();
        EXPECT_EQ(ran.status, 2) << row.name;
        EXPECT_EQ(ran.out, "") << row.name;
        const QList<QByteArray> lines = ran.err.split('\n');
        ASSERT_EQ(lines.size(), 3) << row.name << ": " << ran.err.toStdString();
        EXPECT_TRUE(lines[0].startsWith("datumkontroll: " + row.client)) << row.name << ": " << lines[0].toStdString();
        EXPECT_EQ(QString::fromUtf8(lines[1]), "datumkontroll: " + row.hint) << row.name;
        EXPECT_EQ(lines[2], "") << row.name;
    }
}

// Output that cannot be written is a failure on every format, with or
// without findings (the summary object of jsonl is the only write of a run
// that finds nothing), and for the help and the version too.
TEST_F(CommandLine, AFullStandardOutputFailsEveryFormatWithOneLine)
{
    const struct {
        const char *name;
        const char *locale;  // LC_ALL: C finds, Swedish does not
        QStringList arguments;
    } rows[] = {
        {"text with findings", "C", {}},
        {"text without findings", "sv_SE.UTF-8", {}},
        {"csv with findings", "C", {"--format", "csv"}},
        {"csv without findings", "sv_SE.UTF-8", {"--format", "csv"}},
        {"jsonl with findings", "C", {"--format", "jsonl"}},
        {"jsonl without findings", "sv_SE.UTF-8", {"--format", "jsonl"}},
        {"quiet jsonl without findings", "sv_SE.UTF-8", {"--format", "jsonl", "--quiet"}},
    };
    for (const auto &row : rows) {
        QProcessEnvironment environment = withoutDesktop();
        environment.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(row.locale));
        const Ran ran = runProgram(kProgram, check(row.arguments), environment, {}, QStringLiteral("/dev/full"));
        EXPECT_FALSE(ran.crashed) << row.name;
        EXPECT_EQ(ran.status, 2) << row.name;
        EXPECT_EQ(ran.err.count('\n'), 1) << row.name << ": " << ran.err.toStdString();
        EXPECT_TRUE(ran.err.contains("No space left on device")) << row.name << ": " << ran.err.toStdString();
    }
    for (const char *option : {"--help", "--version"}) {
        const Ran ran = runProgram(kProgram, {option}, withoutDesktop(), {}, QStringLiteral("/dev/full"));
        EXPECT_EQ(ran.status, 2) << option;
        EXPECT_EQ(ran.err.count('\n'), 1) << option << ": " << ran.err.toStdString();
        EXPECT_TRUE(ran.err.contains("No space left on device")) << option << ": " << ran.err.toStdString();
    }
}

TEST(CommandLineWithoutDatabase, HelpVersionAndNoDisplayNeedNoDesktop)
{
    const Ran help = runProgram(kProgram, {"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char *word :
         {"--check", "--settings", "--database", "--output", "--format", "csv-excel", "--date-format", "--time-format",
          "--attachments", "--quiet", "ISC_PASSWORD", "130", "143"})
        EXPECT_TRUE(help.out.contains(word)) << word;
    // A summary: the whole description is the manual page's.
    EXPECT_TRUE(help.out.endsWith("Alla alternativ och hela beskrivningen: man datumkontroll\n"))
        << help.out.toStdString();
    const Ran version = runProgram(kProgram, {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "datumkontroll " DK_VERSION "\n");
    const Ran bare = runProgram(kProgram, {});
    EXPECT_FALSE(bare.crashed);
    EXPECT_EQ(bare.status, 2);
    EXPECT_EQ(bare.err.count('\n'), 1) << bare.err.toStdString();
    EXPECT_TRUE(bare.err.contains("--check")) << bare.err.toStdString();
}

// DISPLAY set where no display answers (an ssh session without X
// forwarding), or a window system Qt has no plugin for: one line and status
// 2, as without DISPLAY, not Qt's fatal error and a core dump.
TEST(CommandLineWithoutDatabase, AWindowSystemThatCannotStartGivesOneLineAndStatusTwo)
{
    int number = 91;
    while (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)))
        ++number;
    const QString display = QStringLiteral(":%1").arg(number);
    const struct {
        const char *name;
        const char *variable;
        QString value;
        QByteArray named;  // in the line
    } rows[] = {
        {"unreachable display", "DISPLAY", display, "DISPLAY=" + display.toUtf8()},
        {"no such platform plugin", "QT_QPA_PLATFORM", QStringLiteral("no-such-plugin"), "f\xC3\xB6nstersystemet"},
    };
    for (const auto &row : rows) {
        QProcessEnvironment environment = withoutDesktop();
        environment.insert(QString::fromLatin1(row.variable), row.value);
        const Ran ran = runProgram(kProgram, {}, environment);
        EXPECT_FALSE(ran.crashed) << row.name << ": " << ran.err.toStdString();
        EXPECT_EQ(ran.status, 2) << row.name;
        EXPECT_EQ(ran.err.count('\n'), 1) << row.name << ": " << ran.err.toStdString();
        EXPECT_TRUE(ran.err.contains("--check")) << row.name << ": " << ran.err.toStdString();
        EXPECT_TRUE(ran.err.contains(row.named)) << row.name << ": " << ran.err.toStdString();
    }
}

// Stopped by a signal, the program says so in its status; a file it was
// writing is not left behind. The run is held before its second table, with
// the first one's findings written, until the signal stops it.
TEST_F(CommandLine, SignalsStopTheRunWithTheirStatus)
{
    const QString output = folder.file(QStringLiteral("avbruten.txt"));
    const QString reached = folder.file(QStringLiteral("hållen"));
    QProcessEnvironment environment = withoutDesktop();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    environment.insert(QStringLiteral("DK_HOLD"), QStringLiteral("table-start"));
    environment.insert(QStringLiteral("DK_HOLD_TABLE"), QStringLiteral("PRISLISTA"));
    environment.insert(QStringLiteral("DK_HOLD_REACHED"), reached);
    // Three times each: the client's own handling of these signals once
    // raced the program's end and crashed it now and then.
    for (const int signal : {SIGINT, SIGTERM, SIGINT, SIGTERM, SIGINT, SIGTERM}) {
        QFile::remove(reached);
        bool held = false;
        QElapsedTimer sinceSignal;
        const Ran ran = runProgram(kHeldProgram, check({"--output", output}), environment, [&](QProcess &child) {
            held = QTest::qWaitFor([&] { return QFileInfo::exists(reached) || child.state() != QProcess::Running; },
                                   kEventWaitMs);
            held = held && QFileInfo::exists(reached);
            sinceSignal.start();
            // Never a signal to pid 0, which is this test's whole process group.
            if (child.state() == QProcess::Running && child.processId() > 0)
                ::kill(pid_t(child.processId()), signal);
        });
        const qint64 endedMs = sinceSignal.elapsed();
        ASSERT_TRUE(held) << signal << ": the run never got to the second table; " << ran.err.toStdString();
        EXPECT_LT(endedMs, kStopBoundMs) << signal;
        EXPECT_FALSE(ran.crashed) << signal;
        EXPECT_EQ(ran.status, 128 + signal) << ran.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(output)) << signal;
        EXPECT_EQ(QDir(folder.path()).entryList({"avbruten*"}, QDir::Files | QDir::Hidden), QStringList{}) << signal;
    }
}

// A server that takes the connection and never answers: a signal during
// the attach ends the program at once with its status, and nothing is written.
TEST_F(CommandLine, SignalsDuringTheAttachEndTheProgramAtOnce)
{
    const QString output = folder.file(QStringLiteral("aldrig.txt"));
    for (const int signal : {SIGINT, SIGTERM}) {
        // One for each run: the connection of the one before stays in its backlog.
        fbtest::SilentServer server;
        ASSERT_TRUE(server.listening());
        QElapsedTimer sinceSignal;
        bool attaching = false;
        const Ran ran = runProgram(kProgram, check({"--database", server.databaseName(), "--output", output}),
                                   withoutDesktop(), [&](QProcess &child) {
                                       // Inside the attach, which takes the client 15 s to give up.
                                       attaching = QTest::qWaitFor([&] { return server.hasClient(); }, kEventWaitMs);
                                       sinceSignal.start();
                                       if (child.state() == QProcess::Running && child.processId() > 0)
                                           ::kill(pid_t(child.processId()), signal);
                                   });
        const qint64 endedMs = sinceSignal.elapsed();
        std::printf("signal %d during the attach: ended after %lld ms\n", signal, static_cast<long long>(endedMs));
        ASSERT_TRUE(attaching) << signal << ": the program never connected";
        EXPECT_LT(endedMs, kStopBoundMs) << signal;
        EXPECT_FALSE(ran.crashed) << signal;
        EXPECT_EQ(ran.status, 128 + signal) << ran.err.toStdString();
        EXPECT_EQ(ran.out, "") << signal;
        EXPECT_FALSE(QFileInfo::exists(output)) << signal;
        // The attach still in the client is why the program does not wait for it.
        EXPECT_TRUE(ran.err.contains("programmet avslutas utan att v")) << ran.err.toStdString();
    }
}

// Standard output into a pipe nobody reads: the program's loop waits in a
// write and cannot take the first SIGINT. The second ends it at once.
TEST_F(CommandLine, ASecondSignalEndsTheProgramAtOnceWhateverItIsDoing)
{
    guitest::fillWithFindings(database, 3000);
    int pipeEnds[2];
    ASSERT_EQ(::pipe2(pipeEnds, O_CLOEXEC), 0);
    // Every row of BIG a finding, its lines (some 300 kB) far more than the
    // pipe holds, made as small as the system allows.
    ::fcntl(pipeEnds[1], F_SETPIPE_SZ, 4096);
    const int capacity = ::fcntl(pipeEnds[0], F_GETPIPE_SZ);
    ASSERT_GT(capacity, 0);
    QProcessEnvironment environment = withoutDesktop();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("en_US.UTF-8"));
    std::vector<QByteArray> strings;
    for (const QString &entry : environment.toStringList())
        strings.push_back(entry.toLocal8Bit());
    std::vector<char *> envp;
    for (QByteArray &entry : strings)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    QByteArray program = kProgram.toLocal8Bit();
    std::vector<QByteArray> argumentStrings{program};
    for (const QString &argument : check())
        argumentStrings.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &argument : argumentStrings)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, program.constData(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    ASSERT_EQ(spawned, 0);
    // Until the pipe is full and the program's main thread waits in its
    // write there; nothing here reads the pipe.
    auto waitFor = [](const std::function<bool()> &done) {
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < kEventWaitMs)
            QThread::msleep(1);
        return done();
    };
    const bool stuck = waitFor([&] {
        int queued = 0;
        return ::ioctl(pipeEnds[0], FIONREAD, &queued) == 0 && queued >= capacity &&
               fbtest::waitsToWrite(pid, STDOUT_FILENO);
    });
    ::kill(pid, SIGINT);
    // The first is taken (its handler notes it for the loop) before the
    // second comes; two that arrive together would be one.
    const bool taken = waitFor([&] { return !fbtest::signalPending(pid, SIGINT); });
    QElapsedTimer sinceSecond;
    sinceSecond.start();
    ::kill(pid, SIGINT);
    // Only the child's state is looked at, not its output.
    int status = 0;
    pid_t ended = 0;
    while ((ended = ::waitpid(pid, &status, WNOHANG)) == 0 && sinceSecond.elapsed() < 10000)
        QThread::msleep(10);
    const qint64 endedMs = sinceSecond.elapsed();
    if (ended == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    ::close(pipeEnds[0]);
    EXPECT_TRUE(stuck) << "the program never waited in a write to the full pipe";
    EXPECT_TRUE(taken) << "the first SIGINT was never taken";
    ASSERT_EQ(ended, pid) << "still running after the second SIGINT";
    std::printf("second SIGINT: ended after %lld ms\n", static_cast<long long>(endedMs));
    EXPECT_LT(endedMs, kStopBoundMs);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGINT);
}

// Progress only where someone watches: a terminal on standard error.
TEST_F(CommandLine, ProgressOnlyOnATerminal)
{
    const Ran plain = runProgram(kProgram, check());
    EXPECT_EQ(plain.err, "");
    // script(1) gives the program a terminal; its output comes back through it.
    QString command = QStringLiteral("'%1' --check --settings '%2' > /dev/null").arg(kProgram, settings);
    const Ran terminal = runProgram(QStringLiteral("script"), {"-qec", command, "/dev/null"});
    EXPECT_EQ(terminal.status, 1) << terminal.out.toStdString();
    EXPECT_TRUE(terminal.out.contains("Klar p")) << terminal.out.toStdString();
    EXPECT_TRUE(terminal.out.contains("2 tabeller")) << terminal.out.toStdString();
    const Ran quiet =
        runProgram(QStringLiteral("script"), {"-qec", command.replace("--check", "--check --quiet"), "/dev/null"});
    EXPECT_EQ(quiet.status, 1);
    EXPECT_FALSE(quiet.out.contains("Klar p")) << quiet.out.toStdString();

    // Where the formats rule out every finding, the line says why no row was read.
    QProcessEnvironment swedish = withoutDesktop();
    swedish.insert(QStringLiteral("LC_ALL"), QStringLiteral("sv_SE.UTF-8"));
    const Ran nothingRead =
        runProgram(QStringLiteral("script"), {"-qec", command.replace("--quiet", ""), "/dev/null"}, swedish);
    EXPECT_EQ(nothingRead.status, 0) << nothingRead.out.toStdString();
    EXPECT_TRUE(nothingRead.out.contains("inga rader behövde läsas")) << nothingRead.out.toStdString();
}

// The password comes from the settings file or ISC_PASSWORD, and shows
// nowhere: not in the output, the errors or the process's command line.
TEST(CommandLineOverServer, PasswordFromTheEnvironmentAndNeverShown)
{
    const fbtest::TestServer server = fbtest::testServer();
    if (!server.available())
        GTEST_SKIP() << "no test server running";
    fbtest::TestDatabase::Options options;
    options.serverAddress = server.address;
    options.password = server.password;
    fbtest::TestDatabase database(options);
    database.execute({"create table T (NR integer not null primary key, D date)",
                      "insert into T values (1, '2014-06-05 09:30:00')"});
    database.disconnect();
    guitest::ScratchFolder folder;
    const QString settings = folder.file(QStringLiteral("tovek.ini"));
    guitest::writeFile(settings, "[COMMON]\r\nDatabaseName=" + database.connectionName().toUtf8() + "\r\n");
    for (const QString &password : {server.password, QStringLiteral("Fel-") + server.password.left(6) + "-xyz"}) {
        QProcessEnvironment environment = withoutDesktop();
        environment.insert(QStringLiteral("ISC_PASSWORD"), password);
        QByteArray commandLine;
        const Ran ran = runProgram(
            kProgram, {"--check", "--settings", settings, "--format", "jsonl"}, environment, [&](QProcess &child) {
                commandLine = guitest::readFile(QStringLiteral("/proc/%1/cmdline").arg(child.processId()));
            });
        const bool right = password == server.password;
        EXPECT_EQ(ran.status, right ? 0 : 2) << ran.err.toStdString();
        if (!right) {
            EXPECT_TRUE(ran.err.contains("password")) << ran.err.toStdString();
        }
        for (const QByteArray &where : {ran.out, ran.err, commandLine}) {
            EXPECT_FALSE(where.contains(password.toUtf8()));
            EXPECT_FALSE(where.contains(password.left(8).toUtf8()));
        }
    }
}

}  // namespace
