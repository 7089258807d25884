#pragma once

#include "platform/format_settings.h"

#include <QString>
#include <QStringList>

class QCoreApplication;

namespace platform {

// The user's regional patterns and names as the system has them at the
// moment of the call: a changed single pattern and a whole other locale
// (another Format chosen in the system's settings) alike, where the system
// lets a running program see such changes.
LocalePatterns userLocalePatterns();

// Sends the application object a QEvent::LocaleChange whenever the system
// announces a change of the user's regional settings, so that the formats
// are read again (reloadFormatSettings). Where the system announces nothing
// to a running program, this does nothing.
void watchRegionalSettings(QCoreApplication &application);

// Where the user's short date and long time formats come from, in the
// system's own words, for the texts that tell the user where to change them.
struct RegionalFormatsSource {
    enum class Kind {
        // Two settings of their own in the system's regional settings (Windows).
        NamedSettings,
        // The formats of a locale that the environment names (here).
        Environment,
    };
    Kind kind = Kind::Environment;
    // NamedSettings: the settings' names as the system shows them
    // ("Kort datum", "Lång tid" in Swedish Windows), and where they are
    // ("Windows regionsinställningar").
    QString shortDateName;
    QString longTimeName;
    QString settingsPlace;
    // Environment: the variable that names the locale and its value
    // (timeFormatsLocale() in regional_formats.h), both empty when none is
    // set; and the variables looked at, first the one that wins.
    QString variable;
    QString value;
    QStringList variables;

    friend bool operator==(const RegionalFormatsSource &, const RegionalFormatsSource &) = default;
};
RegionalFormatsSource regionalFormatsSource();

// Opens the system's page where the user changes the date and time formats
// for every program (Windows: "Region", intl.cpl), and returns at once. False
// where the system has no such page for the program to open (here: the
// formats come from the environment the program was started in) or it could
// not be started.
bool openRegionalSettings();
// Whether openRegionalSettings() has a page to open here.
bool hasRegionalSettingsPage();

}  // namespace platform
