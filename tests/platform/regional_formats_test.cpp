/*
 * Checks how a given date or time format, in Windows' letters or the settings' own, changes a
 * FormatSettings. Small tables pin the single functions, and a run over Qt's locales then shows
 * that together they turn the formats shown to a user back into the same settings. In the stored
 * long time ":" stands for whatever timeSeparator holds, and many of the expected values rest on
 * that. The last tests cover which environment variable names the locale; the one outside Windows
 * sets and restores the real environment.
 */
#include "platform/regional_formats.h"
#include "platform/regional_settings.h"

#include "tests/support/qt_printers.h"

#include <QLocale>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

using platform::FormatSettings;

namespace {

// The four entries that a short date and a long time format decide, read in
// one place so that a failure shows them side by side.
struct Formats {
    QString shortDate;
    QChar dateSeparator;
    QString longTime;
    QChar timeSeparator;

    friend bool operator==(const Formats &, const Formats &) = default;
};

// GoogleTest finds this by its name and the argument's type, and prints the fields with it. The
// cast to char keeps the low byte, which is enough for the ASCII separators used in these tables.
void PrintTo(const Formats &formats, std::ostream *out)
{
    PrintTo(formats.shortDate, out);
    *out << " '" << char(formats.dateSeparator.unicode()) << "' ";
    PrintTo(formats.longTime, out);
    *out << " '" << char(formats.timeSeparator.unicode()) << "'";
}

Formats formatsOf(const FormatSettings &settings)
{
    return {settings.shortDateFormat, settings.dateSeparator, settings.longTimeFormat, settings.timeSeparator};
}

// Settings no locale has, with names of their own, so that what changes and
// what stays shows.
FormatSettings unusual(QChar timeSeparator = u'!')
{
    FormatSettings settings;
    // The '#' stands both in the format and as the separator, and no given format below uses it,
    // so a leftover of either shows.
    settings.shortDateFormat = QStringLiteral("dd#MM#yyyy");
    settings.dateSeparator = u'#';
    settings.longTimeFormat = QStringLiteral("AMPM h:mm:ss");
    settings.timeSeparator = timeSeparator;
    settings.timeAmString = QStringLiteral("before");
    settings.timePmString = QStringLiteral("after");
    // One changed entry per array is enough: if the names were taken from a default instead of
    // from the settings passed in, this entry would be lost.
    settings.longMonthNames[0] = QStringLiteral("First");
    settings.shortDayNames[0] = QStringLiteral("Sol");
    settings.decimalSeparator = u'~';
    return settings;
}

// "t" and "tt" become Qt's "AP", a single "y" becomes "yy", five of them become four, and "gg" is
// dropped while the blank after it stays. Quoted text passes through, so the h in "HH 'h' mm" is
// not touched. Formats already in the settings' letters come out unchanged: AMPM is not taken
// apart.
TEST(RegionalFormats, LocalePatternConvertsWindowsLettersAndKeepsTheSettingsOwn)
{
    const struct {
        const char16_t *format;
        const char16_t *pattern;
    } rows[] = {
        // Windows' letters.
        {u"yyyy-MM-dd", u"yyyy-MM-dd"},
        {u"d/M/y", u"d/M/yy"},
        {u"d/M/yyy", u"d/M/yyyy"},  // as Qt reads it: "yy", then "y" as "yy"
        {u"yyyyy-MM-dd", u"yyyy-MM-dd"},
        {u"gg yyyy.MM.dd", u" yyyy.MM.dd"},
        {u"g yyyy", u"g yyyy"},
        {u"h:mm:ss tt", u"h:mm:ss AP"},
        {u"t h:mm", u"AP h:mm"},
        {u"'den' d MMMM yyyy", u"'den' d MMMM yyyy"},
        {u"dd''MM", u"dd''MM"},
        {u"HH 'h' mm", u"HH 'h' mm"},
        // The settings' own formats, as they stand in the summary.
        {u"M/d/yy", u"M/d/yy"},
        {u"h:mm:ss AMPM", u"h:mm:ss AMPM"},
        {u"AMPM h:mm:ss", u"AMPM h:mm:ss"},
        {u"d.MM.yy '\u0433'.", u"d.MM.yy '\u0433'."},
        {u"", u""},
    };
    for (const auto &row : rows) {
        const QString format = QString::fromUtf16(row.format);
        EXPECT_EQ(platform::localePattern(format), QString::fromUtf16(row.pattern)) << format.toStdString();
    }
}

// The format is normalised and its separator is taken from the text: "d/M/y" gives "d/M/yy" with
// '/'. Letters and quoted text are passed over, so "'den' d/M" gives the blank after the quoted
// word, not the '/' further on.
TEST(RegionalFormats, AGivenShortDateReplacesTheFormatAndItsSeparator)
{
    const struct {
        const char16_t *format;
        const char16_t *shortDate;
        QChar separator;
    } rows[] = {
        {u"yyyy-MM-dd", u"yyyy-MM-dd", u'-'},
        {u"d/M/yyyy", u"d/M/yyyy", u'/'},
        {u"d/M/y", u"d/M/yy", u'/'},
        {u"dd.MM.yyyy", u"dd.MM.yyyy", u'.'},
        {u"'den' d/M", u"'den' d/M", u' '},
        {u"yyyyMMdd", u"yyyyMMdd", u'/'},  // no separator shown: "/", as from a locale
        {u"d MMMM yyyy", u"d MMMM yyyy", u' '},
    };
    for (const auto &row : rows) {
        const QString format = QString::fromUtf16(row.format);
        const FormatSettings base = unusual();
        const FormatSettings given = platform::withShortDateFormat(base, format);
        EXPECT_EQ(formatsOf(given),
                  (Formats{QString::fromUtf16(row.shortDate), row.separator, base.longTimeFormat, base.timeSeparator}))
            << format.toStdString();
        // Names, AM/PM texts and the decimal separator stay the user's.
        FormatSettings rest = given;
        // Copying back the two fields that may change leaves a value that must equal base in
        // everything else, so no list of the other fields is needed.
        rest.shortDateFormat = base.shortDateFormat;
        rest.dateSeparator = base.dateSeparator;
        EXPECT_EQ(rest, base) << format.toStdString();
    }
}

// The given format is read for three things: one or two hour letters, an AM/PM mark before, after
// or absent, and the character after the hour. From these a full format with hour, minute and
// second is built, written with ":". So "H.mm.ss" becomes "h:mm:ss" with timeSeparator '.', and
// "HH-mm" becomes "hh:mm:ss" with '-'. A ":" after the hour keeps the user's separator, since that
// is what it stands for.
TEST(RegionalFormats, AGivenLongTimeIsBuiltFromItsClock)
{
    const struct {
        const char *name;
        const char16_t *format;
        QChar userSeparator;
        const char16_t *longTime;
        QChar separator;
    } rows[] = {
        {"24 hours, Windows", u"HH:mm:ss", u':', u"hh:mm:ss", u':'},
        {"24 hours without a zero", u"H:mm:ss", u':', u"h:mm:ss", u':'},
        {"12 hours, mark after, Windows", u"h:mm:ss tt", u':', u"h:mm:ss AMPM", u':'},
        {"12 hours, mark before, Windows", u"tt hh:mm:ss", u':', u"AMPM hh:mm:ss", u':'},
        {"12 hours, the settings' letters", u"h:mm:ss AMPM", u':', u"h:mm:ss AMPM", u':'},
        {"mark before, the settings' letters", u"AMPM h:mm:ss", u':', u"AMPM h:mm:ss", u':'},
        {"the mark's own letters", u"hh:mm:ss am/pm", u':', u"hh:mm:ss AMPM", u':'},
        {"hh without a mark is 24 hours", u"hh:mm:ss", u':', u"hh:mm:ss", u':'},
        {"no seconds still gives seconds", u"HH:mm", u':', u"hh:mm:ss", u':'},
        {"milliseconds are not read", u"HH:mm:ss.zzz", u':', u"hh:mm:ss", u':'},
        {"quoted text goes", u"'kl' HH:mm:ss", u':', u"hh:mm:ss", u':'},
        // The separator after the hour, except ":".
        {"a dot", u"H.mm.ss", u':', u"h:mm:ss", u'.'},
        {"a dash", u"HH-mm", u'!', u"hh:mm:ss", u'-'},
        {"a colon keeps the user's", u"HH:mm:ss", u'.', u"hh:mm:ss", u'.'},
        {"the settings' own keep it", u"h:mm:ss", u'.', u"h:mm:ss", u'.'},
        {"a word after the hour keeps it", u"HH 'h' mm", u'.', u"hh:mm:ss", u'.'},
        {"nothing after the hour keeps it", u"HHmmss", u'!', u"hh:mm:ss", u'!'},
    };
    for (const auto &row : rows) {
        const QString format = QString::fromUtf16(row.format);
        // The separator comes from the row because several rows check that it is kept; a value of
        // '.' or '!' shows this where ':' could not.
        const FormatSettings base = unusual(row.userSeparator);
        const FormatSettings given = platform::withLongTimeFormat(base, format);
        EXPECT_EQ(formatsOf(given),
                  (Formats{base.shortDateFormat, base.dateSeparator, QString::fromUtf16(row.longTime), row.separator}))
            << row.name;
        FormatSettings rest = given;
        rest.longTimeFormat = base.longTimeFormat;
        rest.timeSeparator = base.timeSeparator;
        EXPECT_EQ(rest, base) << row.name;
    }
    EXPECT_EQ(platform::withLongTimeFormat(unusual(), QStringLiteral("mm:ss")), unusual()) << "no hour, no change";
}

// The settings' long time as the user reads it in the system's settings:
// Windows' "HH" for the hour of a 24-hour clock, "tt" for the mark.
TEST(RegionalFormats, TheLongTimeIsShownInTheSystemsLetters)
{
    // Without a mark the hour letters become capitals; with AMPM they stay small and the mark
    // becomes "tt". An h inside single or double quotes is text and keeps its form.
    const struct {
        const char *settings;
        const char *shown;
    } rows[] = {
        {"hh:mm:ss", "HH:mm:ss"},         {"h:mm:ss", "H:mm:ss"},
        {"hh:mm:ss AMPM", "hh:mm:ss tt"}, {"h:mm:ss AMPM", "h:mm:ss tt"},
        {"AMPM h:mm:ss", "tt h:mm:ss"},   {"HH 'h' mm", "HH 'h' mm"},
        {"h \"h\" mm", "H \"h\" mm"},     {"", ""},
    };
    for (const auto &row : rows)
        EXPECT_EQ(platform::shownTimeFormat(QString::fromUtf8(row.settings)), QString::fromUtf8(row.shown))
            << row.settings;
    // A token as the format it belongs to reads it.
    EXPECT_EQ(platform::shownTimeToken(QStringLiteral("h"), QStringLiteral("h:mm:ss")), "H");
    // The same "h" as above gives a different answer, as the format passed with it has a mark; the
    // token alone could not tell.
    EXPECT_EQ(platform::shownTimeToken(QStringLiteral("h"), QStringLiteral("h:mm:ss AMPM")), "h");
    EXPECT_EQ(platform::shownTimeToken(QStringLiteral("AMPM"), QStringLiteral("AMPM hh:mm:ss")), "tt");
    EXPECT_EQ(platform::shownTimeToken(QStringLiteral(":"), QStringLiteral("hh:mm:ss")), ":");
}

TEST(RegionalFormats, EmptyFormatsKeepTheUsers)
{
    // Checks that withRegionalFormats is the two single functions put together: an empty format
    // skips its step, and with both given the result equals the date step followed by the time
    // step.
    const FormatSettings base = unusual();
    EXPECT_EQ(platform::withRegionalFormats(base, {}, {}), base);
    EXPECT_EQ(platform::withRegionalFormats(base, QStringLiteral("d/M/yyyy"), {}),
              platform::withShortDateFormat(base, QStringLiteral("d/M/yyyy")));
    EXPECT_EQ(platform::withRegionalFormats(base, {}, QStringLiteral("H.mm.ss")),
              platform::withLongTimeFormat(base, QStringLiteral("H.mm.ss")));
    EXPECT_EQ(platform::withRegionalFormats(base, QStringLiteral("d/M/yyyy"), QStringLiteral("H.mm.ss")),
              platform::withLongTimeFormat(platform::withShortDateFormat(base, QStringLiteral("d/M/yyyy")),
                                           QStringLiteral("H.mm.ss")));
}

// Under every locale Qt knows, the formats the settings show (the summary's
// dateFormat and timeFormat), given back in place of other ones, make the
// locale's settings again; so do the same formats in Windows' letters
// ("tt" for the AM/PM mark).
TEST(RegionalFormats, EveryLocalesOwnFormatsGivenBackMakeItsSettings)
{
    const QList<QLocale> locales =
        QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    // Guards against an empty list, with which the loop would pass without checking anything.
    ASSERT_GT(locales.size(), 100);
    int separatorsOtherThanColon = 0;
    for (const QLocale &locale : locales) {
        const FormatSettings own = platform::formatSettingsFromPatterns(platform::localePatterns(locale));
        // Another locale's formats in place of the locale's, its time separator the user's.
        FormatSettings base = own;
        // base must differ from own in the fields that are to be restored, or a function that did
        // nothing would pass. The time separator is left alone, because the ":" in the given
        // format says to keep it.
        base.shortDateFormat = QStringLiteral("yyyy#MM#dd");
        base.dateSeparator = u'#';
        // Picks a long time that own does not have: "AMPM h:mm:ss" when own is "hh:mm:ss", and
        // "hh:mm:ss" otherwise.
        base.longTimeFormat =
            own.longTimeFormat == u"hh:mm:ss" ? QStringLiteral("AMPM h:mm:ss") : QStringLiteral("hh:mm:ss");
        QString windowsTime = own.longTimeFormat;
        windowsTime.replace(QStringLiteral("AMPM"), QStringLiteral("tt"));
        EXPECT_EQ(platform::withRegionalFormats(base, own.shortDateFormat, own.longTimeFormat), own)
            << locale.name().toStdString();
        EXPECT_EQ(platform::withRegionalFormats(base, own.shortDateFormat, windowsTime), own)
            << locale.name().toStdString();
        // As the window shows it to the user.
        EXPECT_EQ(
            platform::withRegionalFormats(base, own.shortDateFormat, platform::shownTimeFormat(own.longTimeFormat)),
            own)
            << locale.name().toStdString();
        if (own.timeSeparator != u':')
            ++separatorsOtherThanColon;
    }
    // Needs at least one locale with another separator; if all had ':', the loop could not show
    // that it survives.
    EXPECT_GT(separatorsOtherThanColon, 0) << "the table holds no locale whose separator ':' stands for";
}

// An empty variable counts as not set, so the search goes on to the next; "C" is a value like any
// other and stops it. With none found, both fields are empty.
TEST(RegionalFormats, TheTimeFormatsLocaleIsTheFirstOfLcAllLcTimeAndLangThatIsSet)
{
    const struct {
        const char *name;
        std::initializer_list<std::pair<const char *, const char *>> environment;
        platform::EnvironmentLocale expected;
    } rows[] = {
        {"all three",
         {{"LC_ALL", "fi_FI.UTF-8"}, {"LC_TIME", "sv_SE.UTF-8"}, {"LANG", "en_US.UTF-8"}},
         {"LC_ALL", "fi_FI.UTF-8"}},
        {"LC_TIME over LANG", {{"LC_TIME", "sv_SE.UTF-8"}, {"LANG", "en_US.UTF-8"}}, {"LC_TIME", "sv_SE.UTF-8"}},
        {"an empty LC_ALL is not set", {{"LC_ALL", ""}, {"LC_TIME", "sv_SE.UTF-8"}}, {"LC_TIME", "sv_SE.UTF-8"}},
        {"LANG alone", {{"LANG", "de_DE.UTF-8"}}, {"LANG", "de_DE.UTF-8"}},
        {"other categories do not count", {{"LC_NUMERIC", "sv_SE.UTF-8"}, {"LC_MESSAGES", "sv_SE.UTF-8"}}, {}},
        {"all empty", {{"LC_ALL", ""}, {"LC_TIME", ""}, {"LANG", ""}}, {}},
        {"none", {}, {}},
        {"C", {{"LC_ALL", "C"}, {"LANG", "sv_SE.UTF-8"}}, {"LC_ALL", "C"}},
    };
    for (const auto &row : rows) {
        // Starts out empty, so the variables of the running process have no effect on the rows.
        QProcessEnvironment environment;
        for (const auto &[name, value] : row.environment)
            environment.insert(QString::fromLatin1(name), QString::fromLatin1(value));
        const platform::EnvironmentLocale found = platform::timeFormatsLocale(environment);
        EXPECT_EQ(found.variable, row.expected.variable) << row.name;
        EXPECT_EQ(found.value, row.expected.value) << row.name;
    }
    EXPECT_EQ(platform::timeFormatsLocaleVariables(), (QStringList{"LC_ALL", "LC_TIME", "LANG"}));
}

#if !defined(_WIN32)
// Sets the environment variables named for the scope, and unsets the others
// of the three; puts them all back after it.
class ScopedLocaleVariables {
public:
    // The three variables are saved and removed first, then the given ones are set, so one that is
    // not named is sure to be unset. Names outside the three must not be passed: they would be set
    // and never put back.
    explicit ScopedLocaleVariables(std::initializer_list<std::pair<const char *, const char *>> values)
    {
        for (const char *name : {"LC_ALL", "LC_TIME", "LANG"}) {
            // The flag makes the destructor unset a variable that was not there instead of setting
            // it to empty text.
            saved_.emplace_back(name, qEnvironmentVariableIsSet(name), qgetenv(name));
            qunsetenv(name);
        }
        for (const auto &[name, value] : values)
            qputenv(name, value);
    }
    ~ScopedLocaleVariables()
    {
        for (const auto &[name, wasSet, value] : saved_) {
            if (wasSet)
                qputenv(name, value);
            else
                qunsetenv(name);
        }
    }
    ScopedLocaleVariables(const ScopedLocaleVariables &) = delete;
    ScopedLocaleVariables &operator=(const ScopedLocaleVariables &) = delete;

private:
    std::vector<std::tuple<const char *, bool, QByteArray>> saved_;
};

// Here the formats come with the locale the environment names, read when asked.
TEST(RegionalFormats, TheSourceHereIsTheEnvironmentAsItIsNow)
{
    using Kind = platform::RegionalFormatsSource::Kind;
    {
        // LC_ALL is not named and so is unset; LC_TIME then wins over LANG.
        ScopedLocaleVariables variables({{"LC_TIME", "fi_FI.UTF-8"}, {"LANG", "sv_SE.UTF-8"}});
        const platform::RegionalFormatsSource source = platform::regionalFormatsSource();
        EXPECT_EQ(source.kind, Kind::Environment);
        EXPECT_EQ(source.variable, "LC_TIME");
        EXPECT_EQ(source.value, "fi_FI.UTF-8");
        EXPECT_EQ(source.variables, (QStringList{"LC_ALL", "LC_TIME", "LANG"}));
        EXPECT_TRUE(source.shortDateName.isEmpty());
        EXPECT_TRUE(source.longTimeName.isEmpty());
    }
    {
        ScopedLocaleVariables variables({});
        const platform::RegionalFormatsSource source = platform::regionalFormatsSource();
        EXPECT_EQ(source.variable, "");
        EXPECT_EQ(source.value, "");
    }
    EXPECT_FALSE(platform::openRegionalSettings()) << "no page of the system's to open here";
}
#endif

}  // namespace
