/*
 * Checks how date and time patterns become format settings, and how the settings shared by the
 * whole process are read and replaced. The first tables feed single patterns to the two analysers;
 * the locale table then runs both steps, from a QLocale to its patterns and on to the finished
 * settings. The CurrentFormatSettings tests work on shared state, so what one leaves behind is
 * what the next one starts with when all run in one process. The last test reads that state from
 * two threads while a third replaces it.
 */
#include "platform/format_settings.h"

#include "tests/support/qt_printers.h"

#include <QLocale>

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include <vector>

using platform::ClockPattern;
using platform::FormatSettings;

namespace {

// What analyseTimePattern should find in a pattern. A null QChar as the separator means that none
// was found.
struct ClockCase {
    const char *name;
    const char16_t *pattern;
    bool hourFound;
    bool leadingZeroHour;
    bool twelveHour;
    bool markBeforeHour;
    QChar separator;
};

std::ostream &operator<<(std::ostream &out, const ClockCase &row)
{
    return out << row.name;
}

// Quoted text is skipped: the h in 'ha' is no hour, and after an unclosed quote nothing is found
// at all. The separator must follow the hour directly, so in HH, direction mark, colon, mm the
// mark stands in the way and the result is null. AP or a anywhere outside quotes makes it a
// twelve-hour clock, and markBeforeHour tells on which side of the hour it stands.
std::vector<ClockCase> clockCases()
{
    return {
        {"TwentyFourHourWithZero", u"HH:mm:ss t", true, true, false, false, u':'},
        {"TwentyFourHourNoZero", u"H.mm.ss", true, false, false, false, u'.'},
        {"TwelveHourMarkAfter", u"h:mm:ss AP t", true, false, true, false, u':'},
        {"TwelveHourLowerMarkAfter", u"hh:mm ap", true, true, true, false, u':'},
        {"MarkBeforeHourWithWords", u"AP h시 m분 s초 t", true, false, true, true, QChar()},
        {"SingleLetterMarkBefore", u"a h:mm", true, false, true, true, u':'},
        {"TimeZoneFirst", u"t HH:mm:ss", true, true, false, false, u':'},
        {"QuotedLettersAreText", u"'ha' HH:mm", true, true, false, false, u':'},
        {"QuotedWordAsSeparator", u"HH 'h' mm 'min'", true, true, false, false, QChar()},
        {"DoubledApostropheInQuote", u"'it''s a' h-mm", true, false, false, false, u'-'},
        {"DirectionMarkIsNoSeparator", u"HH\u200F:mm", true, true, false, false, QChar()},
        {"UnclosedQuoteHidesRest", u"'HH:mm AP", false, false, false, false, QChar()},
        {"NoHour", u"mm:ss", false, false, false, false, QChar()},
        {"Empty", u"", false, false, false, false, QChar()},
    };
}

class ClockTable : public testing::TestWithParam<ClockCase> {};

TEST_P(ClockTable, ReadsTheClock)
{
    const ClockCase &row = GetParam();
    const ClockPattern clock = platform::analyseTimePattern(QStringView(row.pattern));
    EXPECT_EQ(clock.hourFound, row.hourFound);
    EXPECT_EQ(clock.leadingZeroHour, row.leadingZeroHour);
    EXPECT_EQ(clock.twelveHour, row.twelveHour);
    EXPECT_EQ(clock.markBeforeHour, row.markBeforeHour);
    EXPECT_EQ(clock.separator, row.separator);
}

INSTANTIATE_TEST_SUITE_P(Rows, ClockTable, testing::ValuesIn(clockCases()),
                         [](const testing::TestParamInfo<ClockCase> &info) { return std::string(info.param.name); });

// Quotes decide which character counts. In 'den 'd/M the blank is quoted and the slash is found,
// but in 'den' d/M the blank stands outside the quotes and is taken first. A doubled apostrophe
// does not end the quoted text. A pattern without a separator, such as yyyyMMdd or an empty one,
// gives a slash.
TEST(FormatSettings, DateSeparatorOfPatterns)
{
    const struct {
        const char16_t *pattern;
        QChar expected;
    } rows[] = {
        {u"yyyy-MM-dd", u'-'},   {u"M/d/yy", u'/'},
        {u"dd.MM.yy", u'.'},     {u"d\u200F/M\u200F/yyyy", u'/'},  // direction marks around the slash
        {u"'den 'd/M", u'/'},    {u"'den' d/M", u' '},
        {u"'it''s'dd-MM", u'-'}, {u"d MMM yyyy", u' '},
        {u"yyyyMMdd", u'/'},     {u"", u'/'},
    };
    for (const auto &row : rows) {
        const QStringView pattern(row.pattern);
        EXPECT_EQ(platform::dateSeparatorOf(pattern), row.expected) << pattern.toString().toStdString();
    }
}

// The settings expected for one locale. The months are sampled at both ends and the days at three
// places, which is enough to show a list that is shifted or starts on the wrong day.
struct LocaleCase {
    const char *name;
    QLocale locale;
    QString shortDateFormat;
    QString longTimeFormat;
    QChar dateSeparator;
    QChar timeSeparator;
    QString am;
    QString pm;
    QChar decimalSeparator;
    QString shortJanuary;
    QString longJanuary;
    QString longDecember;
    QString shortSunday;
    QString longSunday;
    QString longMonday;
    QString longSaturday;
};

std::ostream &operator<<(std::ostream &out, const LocaleCase &row)
{
    return out << row.name;
}

// The expected texts come from the locale data that Qt carries, so they can change with Qt and not
// only with the code under test. In the result hh and h only tell whether the hour has a leading
// zero; AMPM is what marks a twelve-hour clock, so Swedish gives hh:mm:ss without it. The locales
// are named outright, so the machine's own locale does not matter.
std::vector<LocaleCase> localeCases()
{
    return {
        {"Swedish", QLocale(QStringLiteral("sv_SE")), "yyyy-MM-dd", "hh:mm:ss", u'-', u':', "fm", "em", u',', "jan.",
         "januari", "december", "sön", "söndag", "måndag", "lördag"},
        {"UnitedStates", QLocale(QStringLiteral("en_US")), "M/d/yy", "h:mm:ss AMPM", u'/', u':', "AM", "PM", u'.',
         "Jan", "January", "December", "Sun", "Sunday", "Monday", "Saturday"},
        {"German", QLocale(QStringLiteral("de_DE")), "dd.MM.yy", "hh:mm:ss", u'.', u':', "AM", "PM", u',', "Jan.",
         "Januar", "Dezember", "So.", "Sonntag", "Montag", "Samstag"},
        {"C", QLocale(QLocale::C), "d MMM yyyy", "hh:mm:ss", u' ', u':', "AM", "PM", u'.', "Jan", "January", "December",
         "Sun", "Sunday", "Monday", "Saturday"},
        // A 12-hour clock with the mark in front and words between the fields.
        {"Korean", QLocale(QStringLiteral("ko_KR")), "yy. M. d.", "AMPM h:mm:ss", u'.', u':', "오전", "오후", u'.',
         "1월", "1월", "12월", "일", "일요일", "월요일", "토요일"},
        {"Finnish", QLocale(QStringLiteral("fi_FI")), "d.M.yyyy", "h:mm:ss", u'.', u'.', "ap.", "ip.", u',', "tammik.",
         "tammikuuta", "joulukuuta", "su", "sunnuntaina", "maanantaina", "lauantaina"},
    };
}

class LocaleTable : public testing::TestWithParam<LocaleCase> {};

TEST_P(LocaleTable, BuildsTheSettings)
{
    const LocaleCase &row = GetParam();
    // Two steps: the first collects the locale's patterns and names, the second translates them
    // into settings without needing the locale.
    const FormatSettings settings = platform::formatSettingsFromPatterns(platform::localePatterns(row.locale));
    EXPECT_EQ(settings.shortDateFormat, row.shortDateFormat);
    EXPECT_EQ(settings.longTimeFormat, row.longTimeFormat);
    EXPECT_EQ(settings.dateSeparator, row.dateSeparator);
    EXPECT_EQ(settings.timeSeparator, row.timeSeparator);
    EXPECT_EQ(settings.timeAmString, row.am);
    EXPECT_EQ(settings.timePmString, row.pm);
    EXPECT_EQ(settings.decimalSeparator, row.decimalSeparator);
    // Months count from 0 for January to 11 for December, and days from 0 for Sunday to 6 for
    // Saturday, also where the locale's week starts on a Monday.
    EXPECT_EQ(settings.shortMonthNames[0], row.shortJanuary);
    EXPECT_EQ(settings.longMonthNames[0], row.longJanuary);
    EXPECT_EQ(settings.longMonthNames[11], row.longDecember);
    EXPECT_EQ(settings.shortDayNames[0], row.shortSunday);
    EXPECT_EQ(settings.longDayNames[0], row.longSunday);
    EXPECT_EQ(settings.longDayNames[1], row.longMonday);
    EXPECT_EQ(settings.longDayNames[6], row.longSaturday);
    // The rows name only a few entries, so this catches a list that was filled only in part.
    for (const QString &name : settings.shortMonthNames)
        EXPECT_FALSE(name.isEmpty());
    for (const QString &name : settings.shortDayNames)
        EXPECT_FALSE(name.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Rows, LocaleTable, testing::ValuesIn(localeCases()),
                         [](const testing::TestParamInfo<LocaleCase> &info) { return std::string(info.param.name); });

// Values no locale produces, so that a change that did not happen shows.
FormatSettings unusualSettings()
{
    // Fields not set here keep the defaults of a new FormatSettings.
    FormatSettings settings;
    settings.shortDateFormat = QStringLiteral("dd#MM#yyyy");
    settings.longTimeFormat = QStringLiteral("AMPM h:mm:ss");
    settings.dateSeparator = u'#';
    settings.timeSeparator = u'!';
    settings.timeAmString = QStringLiteral("before");
    settings.timePmString = QStringLiteral("after");
    settings.longMonthNames[0] = QStringLiteral("First");
    settings.decimalSeparator = u'~';
    return settings;
}

// Nothing has changed the settings before this test: ctest gives each test a
// process of its own, and in a run of the whole program it comes before the
// tests that change them.
TEST(CurrentFormatSettings, StartAsTheSystemLocale)
{
    EXPECT_EQ(platform::currentFormatSettings(),
              platform::formatSettingsFromPatterns(platform::localePatterns(QLocale::system())));
}

// Goes through replacing everything, changing one field and reloading, in that order, as each step
// builds on what the one before left.
TEST(CurrentFormatSettings, ReloadKeepsAFixedSeparator)
{
    const FormatSettings system = platform::formatSettingsFromPatterns(platform::localePatterns(QLocale::system()));
    const FormatSettings unusual = unusualSettings();
    // If the two were equal, the checks below could not tell a reload from one that did nothing.
    ASSERT_NE(system, unusual);

    platform::setCurrentFormatSettings(unusual);
    EXPECT_EQ(platform::currentFormatSettings(), unusual);

    // Does two things: it changes the current settings at once and makes the separator survive
    // later reloads.
    platform::setDecimalSeparator(u'.');
    FormatSettings expected = unusual;
    expected.decimalSeparator = u'.';
    EXPECT_EQ(platform::currentFormatSettings(), expected) << "only the decimal separator changes";

    // Brings back the system's date and time formats, but the decimal separator stays the point
    // set above.
    platform::reloadFormatSettings();
    FormatSettings systemWithPoint = system;
    systemWithPoint.decimalSeparator = u'.';
    EXPECT_EQ(platform::currentFormatSettings(), systemWithPoint);

    // Repeated with a character that no locale uses: on a system whose own separator is a point,
    // the round above would pass even if the reload had not kept it.
    platform::setDecimalSeparator(u'~');
    platform::reloadFormatSettings();
    FormatSettings systemWithFixedSeparator = system;
    systemWithFixedSeparator.decimalSeparator = u'~';
    EXPECT_EQ(platform::currentFormatSettings(), systemWithFixedSeparator)
        << "a reload brings the system's formats back and keeps the separator start-up fixed";
    EXPECT_EQ(platform::decimalSeparator(), u'~');
}

// Setting the separator first must still fill the other fields from the system's locale and not
// leave them empty. In a run of the whole program the test before this one leaves the system's
// formats with the same separator, so the expected result is the same there.
TEST(CurrentFormatSettings, DecimalSeparatorBeforeFirstReadKeepsTheRest)
{
    const FormatSettings system = platform::formatSettingsFromPatterns(platform::localePatterns(QLocale::system()));
    platform::setDecimalSeparator(u'~');
    FormatSettings expected = system;
    expected.decimalSeparator = u'~';
    EXPECT_EQ(platform::currentFormatSettings(), expected);
}

}  // namespace

namespace {

// The check reads the settings on its worker thread while the window's
// thread may replace them: every read sees one whole set or the other.
TEST(CurrentFormatSettings, ReadersOnOtherThreadsSeeWholeSettings)
{
    // Put back at the end, as the settings belong to the whole process.
    const FormatSettings saved = platform::currentFormatSettings();
    const FormatSettings first = unusualSettings();
    FormatSettings second =
        platform::formatSettingsFromPatterns(platform::localePatterns(QLocale(QLocale::Swedish, QLocale::Sweden)));
    second.decimalSeparator = u'.';
    // Set before any reader starts; otherwise a reader could see the saved settings, which equal
    // neither set, and count them as torn.
    platform::setCurrentFormatSettings(first);
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::atomic<long> reads{0};
    std::vector<std::thread> readers;
    // The readers capture the locals by reference, which holds because they are joined before the
    // test returns.
    for (int i = 0; i < 2; ++i)
        readers.emplace_back([&] {
            while (!done) {
                const FormatSettings seen = platform::currentFormatSettings();
                // The two sets differ in several fields, so a mixture of them equals neither.
                if (seen != first && seen != second)
                    ++torn;
                // Read in a call of its own, between which and the one above the settings may have
                // been replaced. It is therefore held against both sets and not against the one
                // just seen.
                const QChar separator = platform::decimalSeparator();
                if (separator != first.decimalSeparator && separator != second.decimalSeparator)
                    ++torn;
                ++reads;
            }
        });
    QElapsedTimer clock;
    clock.start();
    // Replaces the settings as fast as it can for 300 ms, the first set on even turns and the
    // second on odd ones.
    for (int i = 0; clock.elapsed() < 300; ++i)
        platform::setCurrentFormatSettings(i % 2 == 0 ? first : second);
    // Must come before the joins, as the readers loop until they see it.
    done = true;
    for (std::thread &reader : readers)
        reader.join();
    // Only after the joins, since a reader still running would count the restored settings as
    // torn.
    platform::setCurrentFormatSettings(saved);
    EXPECT_EQ(torn.load(), 0);
    // Finding nothing torn says little unless the readers really ran beside the writer.
    EXPECT_GT(reads.load(), 100);
}

}  // namespace
