/*
 * Turns the verdict on a date or time format that a user gave into a Swedish clause, in lower case
 * and with no closing period, so that it can stand inside a longer message.
 */
#include "report/format_problem_text.h"

namespace report {

QString formatProblemText(check::FormatProblem problem, bool timeFormat, const QString &format)
{
    using check::FormatProblem;
    // There is no default label, so compilers that warn about unhandled enumerators can point at a
    // new one. Until it gets a case, it yields the empty text below.
    switch (problem) {
    case FormatProblem::None: return {};
    case FormatProblem::Empty:
        return timeFormat ? QStringLiteral("ange ett tidsformat, till exempel HH:mm:ss eller h:mm:ss tt")
                          : QStringLiteral("ange ett datumformat, till exempel yyyy-MM-dd eller d/M/yyyy");
    case FormatProblem::ControlCharacter:
        return QStringLiteral("ett %1 kan inte innehålla radbrytningar, tabbar eller andra styrtecken")
            .arg(timeFormat ? QStringLiteral("tidsformat") : QStringLiteral("datumformat"));
    case FormatProblem::NoDatePart:
        return QStringLiteral("\"%1\" är inget datumformat: det visar varken dag (d), månad (M) eller år (y)")
            .arg(format);
    case FormatProblem::NoHour:
        return QStringLiteral("\"%1\" är inget tidsformat: det visar ingen timme (h eller H)").arg(format);
    }
    return {};
}

}  // namespace report
