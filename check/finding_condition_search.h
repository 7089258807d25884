#pragma once

#include "check/date_time_condition.h"
#include "check/date_time_format.h"
#include "check/finding_condition_diagram.h"

#include <vector>

namespace check {

// The condition the search settles on, and what it costs per row (costOf()).
struct SearchedCondition {
    DateTimeCondition condition;
    double cost = 1;
};

// The cheapest condition on the parts found for the findings of the two
// formats, whose lengths add up from the levels' terms. The order of the
// parts in the diagram decides the condition's size, so several orders are
// tried; then parts are dropped from the condition while that costs less
// than keeping them, or while it is over the size bound
// (FindingCondition::kMaxSqlLength). Dropping a part only lets more rows
// through. docs/prefilter.md tells the steps and why.
SearchedCondition cheapestCondition(const DateTimeFormat &date, const DateTimeFormat &time,
                                    const std::vector<PartLevel> &levels);

}  // namespace check
