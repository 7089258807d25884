#pragma once

#include "check/format_problem.h"

#include <QString>

namespace report {

// Why a format given in place of the user's short date (or, timeFormat, long
// time) format cannot be one, as a clause for the one who gave it:
// "\"HH:mm\" är inget datumformat: det visar varken dag (d), månad (M) eller
// år (y)". Empty for FormatProblem::None.
QString formatProblemText(check::FormatProblem problem, bool timeFormat, const QString &format);

}  // namespace report
