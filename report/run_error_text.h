#pragma once

#include "check/run_outcome.h"

#include <QString>

namespace report {

// The error that ended a failed run, as people read it: the check's own
// errors in Swedish, the database's and the system's as they gave them.
QString runErrorText(const check::RunOutcome &outcome);

}  // namespace report
