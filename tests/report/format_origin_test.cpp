/*
 * Checks the Swedish sentences that tell a user which date and time formats are in use and where
 * they come from. The helpers build a FormatOrigin by hand, from named settings or an environment
 * variable plus a command-line flag for each format, so the wording for either kind of system is
 * tested wherever the tests run. The same origins then go into the diagnosis text, which names the
 * formats by them and tells their origin after the causes. The last test covers the messages for a
 * format that is refused.
 */
#include "report/diagnosis_text.h"
#include "report/format_origin.h"
#include "report/format_problem_text.h"

#include "tests/support/qt_printers.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

using Kind = platform::RegionalFormatsSource::Kind;
using report::FormatOrigin;

// The system's sources as each kind of system gives them.
platform::RegionalFormatsSource windowsSettings()
{
    platform::RegionalFormatsSource source;
    source.kind = Kind::NamedSettings;
    source.shortDateName = QStringLiteral("Kort datum");
    source.longTimeName = QStringLiteral("Lång tid");
    source.settingsPlace = QStringLiteral("Windows regionsinställningar");
    return source;
}

platform::RegionalFormatsSource environment(const char *variable, const char *value)
{
    platform::RegionalFormatsSource source;
    source.kind = Kind::Environment;
    // An empty variable name stands for no variable set; the text then speaks of the C locale and
    // lists the names in variables, in their order.
    source.variable = QString::fromLatin1(variable);
    source.value = QString::fromLatin1(value);
    source.variables = {"LC_ALL", "LC_TIME", "LANG"};
    return source;
}

FormatOrigin origin(const platform::RegionalFormatsSource &system, bool date = false, bool time = false)
{
    FormatOrigin origin;
    origin.system = system;
    origin.dateOnCommandLine = date;
    origin.timeOnCommandLine = time;
    return origin;
}

TEST(FormatOrigin, NamesTheFormatsAndWhereTheyComeFrom)
{
    // The flags win format by format. With only the date given on Windows, the date is called
    // "Datumformatet" with the source --date-format, while the time stays "Lång tid", and the
    // sentence has a half for each. With both given, the Windows and environment rows expect the
    // same sentence, since the system's source no longer matters.
    const struct {
        const char *name;
        FormatOrigin origin;
        const char *dateName;
        const char *timeName;
        const char *dateSource;
        const char *timeSource;
        const char *text;
    } rows[] = {
        {"Windows", origin(windowsSettings()), "Kort datum", "Lång tid", "Kort datum", "Lång tid",
         "Formaten är Kort datum och Lång tid i Windows regionsinställningar."},
        {"LC_TIME", origin(environment("LC_TIME", "fi_FI.UTF-8")), "Datumformatet", "Tidsformatet",
         "LC_TIME=fi_FI.UTF-8", "LC_TIME=fi_FI.UTF-8", "Formaten kommer från miljövariabeln LC_TIME (fi_FI.UTF-8)."},
        {"no variable", origin(environment("", "")), "Datumformatet", "Tidsformatet", "C", "C",
         "Formaten är C-lokalens, eftersom varken LC_ALL, LC_TIME eller LANG är satt."},
        {"both given on Windows", origin(windowsSettings(), true, true), "Datumformatet", "Tidsformatet",
         "--date-format", "--time-format",
         "Formaten angavs på kommandoraden (--date-format, --time-format), inte i systemets inställningar."},
        {"both given here", origin(environment("LANG", "sv_SE.UTF-8"), true, true), "Datumformatet", "Tidsformatet",
         "--date-format", "--time-format",
         "Formaten angavs på kommandoraden (--date-format, --time-format), inte i systemets inställningar."},
        {"date given on Windows", origin(windowsSettings(), true, false), "Datumformatet", "Lång tid", "--date-format",
         "Lång tid",
         "Datumformatet angavs på kommandoraden (--date-format); tidsformatet är Lång tid i Windows "
         "regionsinställningar."},
        {"time given on Windows", origin(windowsSettings(), false, true), "Kort datum", "Tidsformatet", "Kort datum",
         "--time-format",
         "Tidsformatet angavs på kommandoraden (--time-format); datumformatet är Kort datum i Windows "
         "regionsinställningar."},
        {"date given here", origin(environment("LANG", "sv_SE.UTF-8"), true, false), "Datumformatet", "Tidsformatet",
         "--date-format", "LANG=sv_SE.UTF-8",
         "Datumformatet angavs på kommandoraden (--date-format); tidsformatet kommer från miljövariabeln LANG "
         "(sv_SE.UTF-8)."},
        {"time given, no variable", origin(environment("", ""), false, true), "Datumformatet", "Tidsformatet", "C",
         "--time-format",
         "Tidsformatet angavs på kommandoraden (--time-format); datumformatet är C-lokalens, eftersom varken "
         "LC_ALL, LC_TIME eller LANG är satt."},
    };
    for (const auto &row : rows) {
        // The second argument picks the format: false for the date, true for the time.
        EXPECT_EQ(report::formatName(row.origin, false), QString::fromUtf8(row.dateName)) << row.name;
        EXPECT_EQ(report::formatName(row.origin, true), QString::fromUtf8(row.timeName)) << row.name;
        EXPECT_EQ(report::formatSource(row.origin, false), QString::fromUtf8(row.dateSource)) << row.name;
        EXPECT_EQ(report::formatSource(row.origin, true), QString::fromUtf8(row.timeSource)) << row.name;
        EXPECT_EQ(report::formatOriginText(row.origin), QString::fromUtf8(row.text)) << row.name;
    }
}

TEST(FormatOrigin, TheDiagnosisNamesTheSettingsAndEndsWithWhereTheyComeFrom)
{
    check::Diagnosis diagnosis;
    // The total that each cause is measured against. One finding can have several causes, so their
    // counts overlap: 5 and 3 here, out of 5, not 8.
    diagnosis.findings = 5;
    check::Diagnosis::Cause hour;
    hour.timeFormat = true;
    // The expected texts show this as "H:mm:ss": without an AM/PM mark the hour runs over 24
    // hours, which the system's settings write as "H". The token is converted the same way, so
    // that it matches the format quoted beside it.
    hour.format = QStringLiteral("h:mm:ss");
    hour.token = QStringLiteral("h");
    hour.lengths = {1};
    hour.findings = 5;
    check::Diagnosis::Cause year;
    year.format = QStringLiteral("yy-MM-dd");
    year.token = QStringLiteral("yy");
    year.lengths = {2};
    year.findings = 3;
    diagnosis.causes = {hour, year};
    // Sentences follow the order of causes, the hour before the year; then come the formats that
    // would have avoided the findings, and last the origin.
    EXPECT_EQ(report::diagnosisText(diagnosis, origin(windowsSettings())),
              QString::fromUtf8("Lång tid \"H:mm:ss\": \"H\" ger 1 tecken (i 5 av 5 felaktiga datum). "
                                "Kort datum \"yy-MM-dd\": \"yy\" ger 2 tecken (i 3 av 5 felaktiga datum). "
                                "Med \"yyyy-MM-dd\" och \"HH:mm:ss\" hade inget av dem varit felaktigt. "
                                "Formaten är Kort datum och Lång tid i Windows regionsinställningar."));
    // A mixed origin changes only the names and the last sentence: the time comes from the command
    // line and the date from LC_ALL, so neither has a Windows name, while the counts and formats
    // stay.
    EXPECT_EQ(report::diagnosisText(diagnosis, origin(environment("LC_ALL", "en_US.UTF-8"), false, true)),
              QString::fromUtf8("Tidsformatet \"H:mm:ss\": \"H\" ger 1 tecken (i 5 av 5 felaktiga datum). "
                                "Datumformatet \"yy-MM-dd\": \"yy\" ger 2 tecken (i 3 av 5 felaktiga datum). "
                                "Med \"yyyy-MM-dd\" och \"HH:mm:ss\" hade inget av dem varit felaktigt. "
                                "Tidsformatet angavs på kommandoraden (--time-format); datumformatet kommer från "
                                "miljövariabeln LC_ALL (en_US.UTF-8)."));
    // Read from the user's copy of tovek.ini in place of the one beside the
    // program: the last sentence names it.
    const QString copy = QStringLiteral("C:/Users/Åsa/AppData/Local/VirtualStore/Program Files (x86)/Tovek/tovek.ini");
    // The path is given with forward slashes and shown with the system's own: backslashes on
    // Windows, unchanged elsewhere. What comes before the added sentence must equal the text
    // without a copy.
    EXPECT_EQ(report::diagnosisText(diagnosis, origin(windowsSettings()), copy),
              report::diagnosisText(diagnosis, origin(windowsSettings())) +
                  QString::fromUtf8(" Inställningarna lästes ur ") + QDir::toNativeSeparators(copy) +
                  QString::fromUtf8(", den kopia av tovek.ini som Windows har sparat åt användaren och som "
                                    "Tovek-programmen läser i stället för filen bredvid programmet."));
    // The time in the letters of the system's settings: a 12-hour clock's
    // hour as "h", its mark as "tt".
    hour.format = QStringLiteral("h:mm:ss AMPM");
    // The causes list holds copies, so the new format in hour does not reach diagnosis, which is
    // used again below with its 24-hour format.
    check::Diagnosis twelveHour;
    twelveHour.findings = 5;
    twelveHour.causes = {hour};
    // The AMPM mark keeps the hour as "h", where the same token became "H" above.
    EXPECT_TRUE(report::diagnosisText(twelveHour, origin(windowsSettings()))
                    .startsWith(QString::fromUtf8("Lång tid \"h:mm:ss tt\": \"h\" ger 1 tecken")))
        << report::diagnosisText(twelveHour, origin(windowsSettings())).toStdString();
    // Nothing to explain without findings.
    EXPECT_EQ(report::diagnosisText(check::Diagnosis{}, origin(windowsSettings())), QString());
    EXPECT_EQ(report::diagnosisText(check::Diagnosis{}, origin(windowsSettings()), copy), QString());
    // Without an origin: the user's own formats, from where the system has them.
    EXPECT_EQ(report::diagnosisText(diagnosis), report::diagnosisText(diagnosis, report::systemFormatOrigin()));
    // Compared with what the system reports now, not with fixed texts, so the machine's regional
    // settings do not matter.
    EXPECT_EQ(report::systemFormatOrigin().system, platform::regionalFormatsSource());
    EXPECT_FALSE(report::systemFormatOrigin().dateOnCommandLine);
    EXPECT_FALSE(report::systemFormatOrigin().timeOnCommandLine);
}

TEST(FormatOrigin, WhyAGivenFormatCannotBeOne)
{
    using check::FormatProblem;
    // "HH:mm" is no date format because its lower-case mm is minutes, not months. Only the last
    // two messages quote the format; a quote in those about control characters would bring the
    // line break or tab into the message.
    const struct {
        FormatProblem problem;
        bool timeFormat;
        const char *format;
        const char *text;
    } rows[] = {
        {FormatProblem::None, false, "yyyy-MM-dd", ""},
        {FormatProblem::Empty, false, "", "ange ett datumformat, till exempel yyyy-MM-dd eller d/M/yyyy"},
        {FormatProblem::Empty, true, "", "ange ett tidsformat, till exempel HH:mm:ss eller h:mm:ss tt"},
        {FormatProblem::ControlCharacter, false, "yyyy\nMM",
         "ett datumformat kan inte innehålla radbrytningar, tabbar eller andra styrtecken"},
        {FormatProblem::ControlCharacter, true, "HH\tmm",
         "ett tidsformat kan inte innehålla radbrytningar, tabbar eller andra styrtecken"},
        {FormatProblem::NoDatePart, false, "HH:mm",
         "\"HH:mm\" är inget datumformat: det visar varken dag (d), månad (M) eller år (y)"},
        {FormatProblem::NoHour, true, "yyyy-MM-dd",
         "\"yyyy-MM-dd\" är inget tidsformat: det visar ingen timme (h eller H)"},
    };
    // The problem is passed in, not worked out from the format, so this covers only the wording.
    for (const auto &row : rows)
        EXPECT_EQ(report::formatProblemText(row.problem, row.timeFormat, QString::fromUtf8(row.format)),
                  QString::fromUtf8(row.text))
            << row.format;
}

}  // namespace
