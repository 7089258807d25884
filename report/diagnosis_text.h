#pragma once

#include "check/diagnosis.h"
#include "report/format_origin.h"

#include <QString>

namespace report {

// Which part of which format gives what, whether the standard formats would
// give none, and where the formats come from; empty without findings.
QString diagnosisText(const check::Diagnosis &diagnosis, const FormatOrigin &origin);
// The same for the user's own formats (systemFormatOrigin()).
QString diagnosisText(const check::Diagnosis &diagnosis);

}  // namespace report
