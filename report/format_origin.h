#pragma once

#include "platform/regional_settings.h"

#include <QString>

namespace report {

// Where a run's short date and long time formats come from, for the texts
// that name them: given on the command line for the run, or the system's.
struct FormatOrigin {
    bool dateOnCommandLine = false;  // --date-format
    bool timeOnCommandLine = false;  // --time-format
    // Both typed into the window's "Prova med andra format".
    bool bothInWindow = false;
    // Where the system's formats come from, for those not given.
    platform::RegionalFormatsSource system;

    friend bool operator==(const FormatOrigin &, const FormatOrigin &) = default;
};

// Neither format given: the user's, from where the system has them now.
FormatOrigin systemFormatOrigin();

// The format as a sentence of the diagnosis begins with it: the system's
// name for the setting where it has one ("Kort datum", "Lång tid"), else
// "Datumformatet" or "Tidsformatet".
QString formatName(const FormatOrigin &origin, bool timeFormat);

// The sentence that says where the formats come from: "Formaten är Kort
// datum och Lång tid i Windows regionsinställningar.", "Formaten kommer från
// miljövariabeln LC_TIME (sv_SE.UTF-8).", "Formaten angavs på kommandoraden
// (--date-format, --time-format), inte i systemets inställningar.", or one
// of each.
QString formatOriginText(const FormatOrigin &origin);

// Where one format comes from, for the machine-readable summary: the option
// ("--date-format"), the system's setting ("Kort datum"), the environment
// variable with its value ("LC_TIME=sv_SE.UTF-8"), or "C" where the
// environment names no locale.
QString formatSource(const FormatOrigin &origin, bool timeFormat);

}  // namespace report
