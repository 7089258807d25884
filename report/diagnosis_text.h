#pragma once

#include "check/diagnosis.h"

#include <QString>

namespace report {

// For the window: which part of which format gives what, and whether the
// standard formats would give none; empty without findings.
QString diagnosisText(const check::Diagnosis &diagnosis);

}  // namespace report
