/*
 * Turns the regional formats into a filter for rows: each part's values are grouped by length, the
 * search picks a condition, and its constant or real form decides the kind. Both early returns
 * leave the default, Always.
 */
#include "check/finding_condition.h"

#include "check/date_time_format.h"
#include "check/finding_condition_diagram.h"
#include "check/finding_condition_search.h"

#include <vector>

namespace check {

FindingCondition FindingCondition::compile(const platform::FormatSettings &settings)
{
    // The two formats as DateTimeText measures a value with them.
    const DateTimeFormat date(settings.shortDateFormat, settings);
    const DateTimeFormat time(settings.longTimeFormat, settings);
    FindingCondition result;
    // The length classes are only meaningful if a format's length is the sum of its parts' terms.
    if (!termsAddUp(date) || !termsAddUp(time))
        return result;

    std::vector<PartLevel> levels;
    for (const DateTimePart part : kDateTimeParts)
        levels.push_back(lengthClasses(part, date, time));
    const SearchedCondition best = cheapestCondition(date, time, levels);
    // Reading every row costs 1 and no comparison.
    if (best.cost >= 1)
        return result;
    result.condition_ = best.condition;
    if (result.condition_.kind() == DateTimeCondition::Kind::False)
        result.kind_ = Kind::Never;
    else if (result.condition_.kind() == DateTimeCondition::Kind::True)
        result.kind_ = Kind::Always;
    else
        result.kind_ = Kind::Condition;
    return result;
}

bool FindingCondition::admits(const db::DateTimeValue &value) const
{
    // The condition was built from stored ranges only, so other values bypass it.
    return !isStorableValue(value) || condition_.holdsFor(value);
}

}  // namespace check
