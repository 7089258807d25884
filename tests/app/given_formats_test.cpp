#include "check/check_job.h"
#include "db/connection.h"
#include "platform/format_settings.h"
#include "report/log_file.h"
#include "report/log_formats.h"
#include "tests/check/format_table.h"
#include "tests/support/qt_printers.h"
#include "tests/support/recording_listener.h"
#include "tests/window/gui_support.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

// --date-format and --time-format against the same formats taken from a
// locale, on the sample database (scripts/demo.sql): dates at midnight and
// with a time of day in every table, key columns of several kinds.

// Named: the tests of a folder are compiled as one unit.
namespace givenformats {

const QString kProgram = QStringLiteral(DK_PROGRAM);

struct Ran {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// The program as a script runs it: no display, the locale named by LC_ALL.
Ran runProgram(const QStringList &arguments, const QString &locale)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "ISC_PASSWORD", "LC_TIME", "LANG"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("LC_ALL"), locale);
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(kProgram, arguments);
    Ran ran;
    if (!child.waitForStarted(10000))
        return ran;
    if (!child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished();
        return ran;
    }
    ran.status = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    ran.out = child.readAllStandardOutput();
    ran.err = child.readAllStandardError();
    return ran;
}

// The sample database, made once for all the tests here by the script that
// makes the demo's.
class GivenFormats : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder_ = std::make_unique<guitest::ScratchFolder>();
        database_ = folder_->file(QStringLiteral("exempel.fdb"));
        QProcess script;
        script.start(QStringLiteral("bash"), {QStringLiteral(DK_SOURCE_DIR "/scripts/make-demo-db.sh"), database_});
        script.waitForFinished(120000);
        made_ = script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0;
        if (!made_)
            std::fprintf(stderr, "make-demo-db.sh: %s\n", script.readAllStandardError().constData());
        settings_ = folder_->file(QStringLiteral("tovek.ini"));
        guitest::writeFile(settings_, "[COMMON]\r\nDatabaseName=" + database_.toUtf8() + "\r\n");
    }
    static void TearDownTestSuite()
    {
        QFile::remove(database_);
        folder_.reset();
    }
    void SetUp() override { ASSERT_TRUE(made_) << "no sample database"; }

    static QStringList check(const QStringList &more = {})
    {
        return QStringList{QStringLiteral("--check"), QStringLiteral("--settings"), settings_} + more;
    }

    static inline std::unique_ptr<guitest::ScratchFolder> folder_;
    static inline QString database_;
    static inline QString settings_;
    static inline bool made_ = false;
};

QStringList given(const QString &date, const QString &time)
{
    QStringList arguments;
    if (!date.isNull())
        arguments << QStringLiteral("--date-format") << date;
    if (!time.isNull())
        arguments << QStringLiteral("--time-format") << time;
    return arguments;
}

// The summary, the last line of jsonl, with its time left out: the rest is
// the same for the same database and formats.
QByteArray summaryWithoutTime(const QByteArray &jsonl)
{
    QList<QByteArray> lines = jsonl.split('\n');
    lines.removeAll(QByteArray());
    if (lines.isEmpty())
        return {};
    QString summary = QString::fromUtf8(lines.last());
    summary.replace(QRegularExpression(QStringLiteral("\"seconds\":[0-9.]+")), QStringLiteral("\"seconds\":0"));
    return summary.toUtf8();
}

QByteArray findingLines(const QByteArray &jsonl)
{
    return jsonl.left(jsonl.lastIndexOf('\n', jsonl.size() - 2) + 1);
}

// Under a locale, its own formats given on the command line, in the letters
// the summary shows and in Windows', make the plain run's log byte for byte,
// and its jsonl, where only the diagnosis's "...From" say the formats were given.
TEST_F(GivenFormats, TheLocalesOwnFormatsGiveThePlainRunsLog)
{
    const struct {
        const char *name;
        const char *locale;
        const char *date;  // as the summary shows it
        const char *time;
        const char *windowsTime;  // the same time in Windows' letters
        bool findings;
    } rows[] = {
        {"Swedish", "sv_SE.UTF-8", "yyyy-MM-dd", "hh:mm:ss", "HH:mm:ss", false},
        {"US English", "en_US.UTF-8", "M/d/yy", "h:mm:ss AMPM", "h:mm:ss tt", true},
        {"C", "C", "d MMM yyyy", "hh:mm:ss", "HH:mm:ss", true},
        {"German", "de_DE.UTF-8", "dd.MM.yy", "hh:mm:ss", "HH:mm:ss", true},
        // The time separator is ".": the summary's ":" stands for it.
        {"Finnish", "fi_FI.UTF-8", "d.M.yyyy", "h:mm:ss", "H.mm.ss", true},
        // The AM/PM mark before the hour, words between the fields.
        {"Korean", "ko_KR.UTF-8", "yy. M. d.", "AMPM h:mm:ss", "tt h:mm:ss", true},
    };
    for (const auto &row : rows) {
        const QString locale = QString::fromLatin1(row.locale);
        const Ran plain = runProgram(check(), locale);
        const Ran plainJsonl = runProgram(check({"--format", "jsonl"}), locale);
        ASSERT_EQ(plain.status, row.findings ? 1 : 0) << row.name << ": " << plain.err.toStdString();
        const QJsonObject summary = QJsonDocument::fromJson(summaryWithoutTime(plainJsonl.out)).object();
        EXPECT_EQ(summary.value("dateFormat").toString(), QString::fromUtf8(row.date)) << row.name;
        EXPECT_EQ(summary.value("timeFormat").toString(), QString::fromUtf8(row.time)) << row.name;
        const QByteArray from = "\"dateFormatFrom\":\"LC_ALL=" + QByteArray(row.locale) +
                                "\",\"timeFormatFrom\":\"LC_ALL=" + QByteArray(row.locale) + "\"";
        ASSERT_TRUE(summaryWithoutTime(plainJsonl.out).contains(from)) << plainJsonl.out.right(300).toStdString();

        for (const char *time : {row.time, row.windowsTime}) {
            const QStringList options = given(QString::fromUtf8(row.date), QString::fromUtf8(time));
            const Ran text = runProgram(check(options), locale);
            EXPECT_EQ(text.status, plain.status) << row.name << " " << time << ": " << text.err.toStdString();
            EXPECT_EQ(text.err, "") << row.name << " " << time;
            EXPECT_EQ(text.out, plain.out) << row.name << " " << time;
            const Ran jsonl = runProgram(check(options + QStringList{"--format", "jsonl"}), locale);
            EXPECT_EQ(findingLines(jsonl.out), findingLines(plainJsonl.out)) << row.name << " " << time;
            EXPECT_EQ(summaryWithoutTime(jsonl.out),
                      summaryWithoutTime(plainJsonl.out)
                          .replace(from, "\"dateFormatFrom\":\"--date-format\",\"timeFormatFrom\":\"--time-format\""))
                << row.name << " " << time;
        }
    }
    // One format given, the other the locale's.
    const Ran plain = runProgram(check({"--format", "jsonl"}), QStringLiteral("en_US.UTF-8"));
    const Ran dateOnly = runProgram(check({"--format", "jsonl", "--date-format", "M/d/yy"}), "en_US.UTF-8");
    EXPECT_EQ(summaryWithoutTime(dateOnly.out),
              summaryWithoutTime(plain.out).replace("\"dateFormatFrom\":\"LC_ALL=en_US.UTF-8\"",
                                                    "\"dateFormatFrom\":\"--date-format\""));
}

// A locale's patterns (in QLocale's letters) and the same formats as a user
// gives them, where the two spell them differently.
struct PatternPair {
    const char *date;
    const char *time;
    const char *datePattern = nullptr;  // null: the same as date
    const char *timePattern = nullptr;
};

// A locale's pattern for a fixture's format where Qt spells it otherwise:
// "t" is the AM/PM mark in Windows' letters, and so for the options, which
// Qt writes "AP"; five y it writes as four. Null where it is the same.
const char *patternOf(const char *format)
{
    const QString text = QString::fromLatin1(format);
    if (text == u"dd/MM/yyyy t")
        return "dd/MM/yyyy AP";
    if (text == u"yyyyy-MM-dd z")
        return "yyyy-MM-dd z";
    return nullptr;
}

// The fixtures' formats (tests/check/format_table.h) and a few more, each
// given on the command line under Swedish settings, against the check run
// in-process under a locale whose short date and long time patterns are
// those formats, its names Swedish: the same log byte for byte, the same
// findings in jsonl, and the summary names the formats that locale's
// settings have.
TEST_F(GivenFormats, FormatsGivenMatchTheSameFormatsTakenFromALocale)
{
    std::vector<PatternPair> pairs;
    for (const checktest::FormatPair &pair : checktest::kFormats) {
        // The locale's own, and a time with no hour, which no locale's long time is.
        if (pair.date == nullptr || QString::fromLatin1(pair.time) == u"c")
            continue;
        pairs.push_back({pair.date, pair.time, patternOf(pair.date)});
    }
    const std::vector<PatternPair> handMade = {
        {"yyyy-MM-dd", "HH:mm:ss"},  // nothing can be a finding: no row is read
        {"d/M/yyyy", "h:mm:ss tt", nullptr, "h:mm:ss AP"},
        {"d/M/y", "tt hh:mm", "d/M/yy", "AP hh:mm"},
        {"dd.MM.yyyy", "H.mm.ss"},
        {"yyyyMMdd", "HHmmss"},
        {"'den' d MMMM yyyy", "HH 'h' mm"},
        {"dd-MM-yyyy", "H-mm-ss"},
        {"MMM d, yyyy", "hh:mm:ss am/pm"},
    };
    pairs.insert(pairs.end(), handMade.begin(), handMade.end());
    ASSERT_GT(pairs.size(), 15u);

    platform::setDecimalSeparator(u'.');  // as start-up fixes it
    for (const PatternPair &pair : pairs) {
        const QString name = QStringLiteral("%1 / %2").arg(pair.date, pair.time);
        platform::LocalePatterns patterns = platform::localePatterns(QLocale(QStringLiteral("sv_SE")));
        patterns.shortDate = QString::fromUtf8(pair.datePattern ? pair.datePattern : pair.date);
        patterns.longTime = QString::fromUtf8(pair.timePattern ? pair.timePattern : pair.time);
        patterns.shortTime = patterns.longTime;
        const platform::FormatSettings fromLocale = platform::formatSettingsFromPatterns(patterns);

        db::Connection connection;
        connection.databaseName = database_;
        connection.setConnected(true);
        fbtest::RecordingListener listener;
        check::CheckJob job(connection, fromLocale, listener);
        job.run();
        ASSERT_EQ(listener.outcome.status, check::RunOutcome::Status::Done) << name.toStdString();
        connection.setConnected(false);

        const QStringList options = given(QString::fromUtf8(pair.date), QString::fromUtf8(pair.time));
        const Ran text = runProgram(check(options), QStringLiteral("sv_SE.UTF-8"));
        EXPECT_EQ(text.status, listener.outcome.findings > 0 ? 1 : 0) << name.toStdString() << text.err.toStdString();
        EXPECT_EQ(text.out, report::logFileBytes(listener.lines)) << name.toStdString();

        const Ran jsonl = runProgram(check(options + QStringList{"--format", "jsonl"}), "sv_SE.UTF-8");
        const auto encoder = report::makeLogEncoder(report::OutputFormat::Jsonl);
        EXPECT_EQ(findingLines(jsonl.out), encoder->findings(listener.findings)) << name.toStdString();
        const QJsonObject summary = QJsonDocument::fromJson(summaryWithoutTime(jsonl.out)).object();
        EXPECT_EQ(summary.value("dateFormat").toString(), listener.outcome.dateFormat) << name.toStdString();
        EXPECT_EQ(summary.value("timeFormat").toString(), listener.outcome.timeFormat) << name.toStdString();
        EXPECT_EQ(summary.value("findings").toInteger(), listener.outcome.findings) << name.toStdString();
        EXPECT_EQ(summary.value("rows").toInteger(), listener.outcome.rows) << name.toStdString();
    }
}

// A format that cannot be one is told on one line, before the database is
// looked at: here it is not there at all, and no output file is made.
TEST_F(GivenFormats, AFormatThatCannotBeOneIsOneLineAndStatusTwo)
{
    const QString missing = folder_->file(QStringLiteral("saknas.fdb"));
    const QString output = folder_->file(QStringLiteral("logg.txt"));
    const QStringList elsewhere = {"--check", "--database", missing, "--output", output};
    const struct {
        const char *name;
        QStringList arguments;
        const char *error;
    } rows[] = {
        {"no date format after the option", elsewhere + QStringList{"--date-format"},
         "datumkontroll: --date-format: ange ett datumformat, till exempel yyyy-MM-dd eller d/M/yyyy\n"},
        {"no time format after the option", elsewhere + QStringList{"--time-format"},
         "datumkontroll: --time-format: ange ett tidsformat, till exempel HH:mm:ss eller h:mm:ss tt\n"},
        {"an empty date format", elsewhere + QStringList{"--date-format="},
         "datumkontroll: --date-format: ange ett datumformat, till exempel yyyy-MM-dd eller d/M/yyyy\n"},
        {"an empty time format", elsewhere + QStringList{"--time-format", ""},
         "datumkontroll: --time-format: ange ett tidsformat, till exempel HH:mm:ss eller h:mm:ss tt\n"},
        {"a time for the date", elsewhere + QStringList{"--date-format", "HH:mm:ss"},
         "datumkontroll: --date-format: \"HH:mm:ss\" är inget datumformat: det visar varken dag (d), månad (M) "
         "eller år (y)\n"},
        {"a date for the time", elsewhere + QStringList{"--time-format", "yyyy-MM-dd"},
         "datumkontroll: --time-format: \"yyyy-MM-dd\" är inget tidsformat: det visar ingen timme (h eller H)\n"},
        {"a line break", elsewhere + QStringList{"--time-format", "HH\nmm"},
         "datumkontroll: --time-format: ett tidsformat kan inte innehålla radbrytningar, tabbar eller andra "
         "styrtecken\n"},
        {"the date's told first", elsewhere + QStringList{"--time-format", "mm", "--date-format", "ss"},
         "datumkontroll: --date-format: \"ss\" är inget datumformat: det visar varken dag (d), månad (M) eller år "
         "(y)\n"},
    };
    for (const auto &row : rows) {
        const Ran ran = runProgram(row.arguments, QStringLiteral("sv_SE.UTF-8"));
        EXPECT_EQ(ran.status, 2) << row.name;
        EXPECT_EQ(ran.out, "") << row.name;
        EXPECT_EQ(QString::fromUtf8(ran.err), QString::fromUtf8(row.error)) << row.name;
        EXPECT_FALSE(QFileInfo::exists(output)) << row.name;
    }
    // The same database error as without the options, once they are right.
    const Ran right = runProgram(elsewhere + given("yyyy-MM-dd", "HH:mm:ss"), QStringLiteral("sv_SE.UTF-8"));
    const Ran plain = runProgram(elsewhere, QStringLiteral("sv_SE.UTF-8"));
    EXPECT_EQ(right.status, 2);
    EXPECT_EQ(right.err, plain.err);
    EXPECT_TRUE(right.err.contains("saknas.fdb")) << right.err.toStdString();
}

TEST(GivenFormatsHelp, BothOptionsAreInTheHelp)
{
    const Ran help = runProgram({QStringLiteral("--help")}, QStringLiteral("C"));
    EXPECT_EQ(help.status, 0);
    for (const char *text : {"--date-format FORMAT", "--time-format FORMAT", "yyyy-MM-dd", "h:mm:ss tt"})
        EXPECT_TRUE(help.out.contains(text)) << text;
}

}  // namespace givenformats
