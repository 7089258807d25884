#include "check/format_problem.h"

#include "check/date_time_format.h"
#include "platform/regional_formats.h"

#include <algorithm>

namespace check {

namespace {

bool hasControlCharacter(const QString &format)
{
    return std::any_of(format.begin(), format.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

// What both formats must pass before their own test.
FormatProblem textProblem(const QString &format)
{
    if (format.isEmpty())
        return FormatProblem::Empty;
    if (hasControlCharacter(format))
        return FormatProblem::ControlCharacter;
    return FormatProblem::None;
}

}  // namespace

FormatProblem shortDateFormatProblem(const QString &format)
{
    if (const FormatProblem problem = textProblem(format); problem != FormatProblem::None)
        return problem;
    // Read as the check reads the settings' short date: the separators'
    // texts do not matter here.
    for (const FormatToken &token : formatTokens(platform::localePattern(format), platform::FormatSettings{})) {
        const bool datePart =
            token.part == DateTimePart::Day || token.part == DateTimePart::Month || token.part == DateTimePart::Year;
        if (token.writesPart() && datePart)
            return FormatProblem::None;
    }
    return FormatProblem::NoDatePart;
}

FormatProblem longTimeFormatProblem(const QString &format)
{
    if (const FormatProblem problem = textProblem(format); problem != FormatProblem::None)
        return problem;
    // Read as the long time format is built from it (withLongTimeFormat).
    if (!platform::analyseTimePattern(platform::localePattern(format)).hourFound)
        return FormatProblem::NoHour;
    return FormatProblem::None;
}

}  // namespace check
