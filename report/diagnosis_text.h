#pragma once

#include "check/diagnosis.h"
#include "report/format_origin.h"

#include <QString>

namespace report {

// Which part of which format gives what, whether the standard formats would
// give none, and where the formats come from; empty without findings.
// settingsCopy, where the settings came from the user's copy of tovek.ini
// that the system keeps in place of the one beside the program, names it.
QString diagnosisText(const check::Diagnosis &diagnosis, const FormatOrigin &origin,
                      const QString &settingsCopy = QString());
// The same for the user's own formats (systemFormatOrigin()).
QString diagnosisText(const check::Diagnosis &diagnosis);

}  // namespace report
