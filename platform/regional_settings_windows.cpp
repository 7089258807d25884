#include "platform/regional_settings.h"

#include "platform/regional_formats.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QProcess>
#include <QVarLengthArray>

#include <windows.h>

#include <cwchar>
#include <iterator>

// Why the patterns are read here and not through QLocale::system(): Qt's
// system locale on Windows asks GetLocaleInfo with the LCID it met at its
// first use and keeps it for the life of the process. When the user changes
// one pattern that is still right (Windows applies the user's changes to
// the current user locale). When the user chooses another Format, Qt goes on
// asking for the old locale, and as that is no longer the user's, Windows
// answers with its stock patterns, without the user's changes: the new
// locale's formats are never seen. LOCALE_NAME_USER_DEFAULT names the user's
// locale as it is at each call, with the user's changes.

namespace platform {
namespace {

// One entry of the user's locale, the empty text where the system has none.
QString userLocaleInfo(LCTYPE type)
{
    QVarLengthArray<wchar_t, 128> buffer(128);
    int length = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, type, buffer.data(), int(buffer.size()));
    if (length == 0 && GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
        buffer.resize(GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, type, nullptr, 0));
        length = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, type, buffer.data(), int(buffer.size()));
    }
    return length > 0 ? QString::fromWCharArray(buffer.data(), length - 1) : QString();
}

// The month's name as a date writes it (the genitive in languages that have
// one, "januari" in "10 januari"), as QLocale's system locale gives it: the
// day written in front and cut off again; the plain name where that fails.
QString userMonthName(int month, bool longName)
{
    static constexpr LCTYPE kLongMonthNames[] = {LOCALE_SMONTHNAME1,  LOCALE_SMONTHNAME2,  LOCALE_SMONTHNAME3,
                                                 LOCALE_SMONTHNAME4,  LOCALE_SMONTHNAME5,  LOCALE_SMONTHNAME6,
                                                 LOCALE_SMONTHNAME7,  LOCALE_SMONTHNAME8,  LOCALE_SMONTHNAME9,
                                                 LOCALE_SMONTHNAME10, LOCALE_SMONTHNAME11, LOCALE_SMONTHNAME12};
    static constexpr LCTYPE kShortMonthNames[] = {
        LOCALE_SABBREVMONTHNAME1, LOCALE_SABBREVMONTHNAME2,  LOCALE_SABBREVMONTHNAME3,  LOCALE_SABBREVMONTHNAME4,
        LOCALE_SABBREVMONTHNAME5, LOCALE_SABBREVMONTHNAME6,  LOCALE_SABBREVMONTHNAME7,  LOCALE_SABBREVMONTHNAME8,
        LOCALE_SABBREVMONTHNAME9, LOCALE_SABBREVMONTHNAME10, LOCALE_SABBREVMONTHNAME11, LOCALE_SABBREVMONTHNAME12};
    SYSTEMTIME date{};
    date.wYear = 2001;
    date.wMonth = WORD(month);
    date.wDay = 10;
    wchar_t text[256];
    const int length = GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, 0, &date, longName ? L"ddMMMM" : L"ddMMM", text,
                                       int(std::size(text)), nullptr);
    if (length > 3)
        return QString::fromWCharArray(text + 2, length - 3);
    return userLocaleInfo((longName ? kLongMonthNames : kShortMonthNames)[month - 1]);
}

// The system tells every top-level window WM_SETTINGCHANGE with "intl" when
// the user changes the regional settings; Qt passes it on to nobody, so the
// event tells the application to read the patterns again.
class RegionalSettingsFilter : public QAbstractNativeEventFilter {
public:
    explicit RegionalSettingsFilter(QCoreApplication &application) : application_(application) {}

    bool nativeEventFilter(const QByteArray &, void *message, qintptr *) override
    {
        const MSG *msg = static_cast<const MSG *>(message);
        if (msg->message == WM_SETTINGCHANGE && msg->lParam != 0 &&
            std::wcscmp(reinterpret_cast<const wchar_t *>(msg->lParam), L"intl") == 0) {
            QCoreApplication::postEvent(&application_, new QEvent(QEvent::LocaleChange));
        }
        return false;
    }

private:
    QCoreApplication &application_;
};

}  // namespace

LocalePatterns userLocalePatterns()
{
    // Windows counts the days from Monday (LOCALE_SDAYNAME1); the arrays start on Sunday.
    static constexpr LCTYPE kLongDayNames[] = {LOCALE_SDAYNAME7, LOCALE_SDAYNAME1, LOCALE_SDAYNAME2, LOCALE_SDAYNAME3,
                                               LOCALE_SDAYNAME4, LOCALE_SDAYNAME5, LOCALE_SDAYNAME6};
    static constexpr LCTYPE kShortDayNames[] = {LOCALE_SABBREVDAYNAME7, LOCALE_SABBREVDAYNAME1, LOCALE_SABBREVDAYNAME2,
                                                LOCALE_SABBREVDAYNAME3, LOCALE_SABBREVDAYNAME4, LOCALE_SABBREVDAYNAME5,
                                                LOCALE_SABBREVDAYNAME6};
    LocalePatterns patterns;
    patterns.shortDate = localePattern(userLocaleInfo(LOCALE_SSHORTDATE));
    patterns.longTime = localePattern(userLocaleInfo(LOCALE_STIMEFORMAT));
    patterns.shortTime = localePattern(userLocaleInfo(LOCALE_SSHORTTIME));
    patterns.amText = userLocaleInfo(LOCALE_S1159);
    patterns.pmText = userLocaleInfo(LOCALE_S2359);
    for (int month = 1; month <= 12; ++month) {
        patterns.shortMonthNames[month - 1] = userMonthName(month, false);
        patterns.longMonthNames[month - 1] = userMonthName(month, true);
    }
    for (int day = 0; day < 7; ++day) {
        patterns.shortDayNames[day] = userLocaleInfo(kShortDayNames[day]);
        patterns.longDayNames[day] = userLocaleInfo(kLongDayNames[day]);
    }
    patterns.decimalPoint = userLocaleInfo(LOCALE_SDECIMAL);
    return patterns;
}

void watchRegionalSettings(QCoreApplication &application)
{
    auto *filter = new RegionalSettingsFilter(application);
    application.installNativeEventFilter(filter);
    QObject::connect(&application, &QObject::destroyed, [filter] { delete filter; });
}

RegionalFormatsSource regionalFormatsSource()
{
    RegionalFormatsSource source;
    source.kind = RegionalFormatsSource::Kind::NamedSettings;
    // As the Format tab of "Region" names them in Swedish Windows.
    source.shortDateName = QStringLiteral("Kort datum");
    source.longTimeName = QStringLiteral("Lång tid");
    source.settingsPlace = QStringLiteral("Windows regionsinställningar");
    return source;
}

// "control.exe intl.cpl" opens "Region" at its Format tab, where the short
// date and the long time are chosen. Both come from the system's folder,
// never from a search path; a system without the page (Wine has none) gets
// nothing started.
namespace {

// The system's folder, empty where it cannot be told.
QString systemFolder()
{
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return {};
    return QString::fromWCharArray(folder, int(length));
}

}  // namespace

bool hasRegionalSettingsPage()
{
    const QString system = systemFolder();
    return !system.isEmpty() && QFileInfo(system + QStringLiteral("\\intl.cpl")).isFile();
}

bool openRegionalSettings()
{
    if (!hasRegionalSettingsPage())
        return false;
    return QProcess::startDetached(systemFolder() + QStringLiteral("\\control.exe"), {QStringLiteral("intl.cpl")});
}

}  // namespace platform
