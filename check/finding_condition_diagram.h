#pragma once

#include "check/date_time_condition.h"
#include "check/date_time_format.h"
#include "check/date_time_part.h"
#include "check/decision_diagram.h"

#include <cstdint>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

namespace check {

// The values of one part that add the same to the short date's length and to
// the long time's length, and that agree on whether they alone make a time of
// day (an hour, minute or second that is not zero).
struct LengthClass {
    int dateLength = 0;
    int timeLength = 0;
    bool timeOfDay = false;
    std::vector<PartRange> values;
    // The share of all values the class holds (valueShare()), for weighing
    // one condition that lets more through against another.
    double share = 0;
};

// A part and its values grouped by length class: one level of a FindingDiagram.
struct PartLevel {
    DateTimePart part;
    std::vector<LengthClass> classes;
};

// The part's values grouped by what they add to the two formats' lengths.
PartLevel lengthClasses(DateTimePart part, const DateTimeFormat &date, const DateTimeFormat &time);

// Whether the format's lengths are the sums of their part terms on a spread
// of values; a token that reads two parts at once cannot be compiled.
bool termsAddUp(const DateTimeFormat &format);

// The findings as a decision diagram over the parts in one order, each node
// branching on a part's length classes, and its nodes printed as conditions
// on the parts. A value's text length is the short date's length, plus one
// and the long time's length when the value has a time of day; each
// format's length is a sum of one term per part. So the diagram adds up the
// classes' terms level by level and ends in true where the total is a
// finding.
class FindingDiagram {
public:
    FindingDiagram(const DateTimeFormat &date, const DateTimeFormat &time, std::vector<PartLevel> levels);

    // The node that holds for the values that are findings.
    int findings() { return findings(0, 0, 0, false); }

    // The node that holds where the value has a time of day.
    int timeOfDay();

    // The node as a condition on the parts, printed shortest where it can
    // be said in more than one way.
    DateTimeCondition condition(int root);

    DecisionDiagram &diagram() { return diagram_; }
    const std::vector<PartLevel> &levels() const { return levels_; }
    int levelOfPart(DateTimePart part) const;

private:
    int findings(int level, int dateLength, int timeLength, bool timeOfDay);
    int timeOfDay(int level, bool seen);
    DateTimeCondition condition(int n, std::map<int, DateTimeCondition> &memo);

    int dateFixed_;
    int timeFixed_;
    std::vector<PartLevel> levels_;
    DecisionDiagram diagram_;
    std::unordered_map<std::uint64_t, int> findingsMemo_;
    std::map<int, DateTimeCondition> memo_;
    std::map<std::pair<int, bool>, int> timeOfDayMemo_;  // node + 1; 0 while unknown
    int hasTimeNode_ = -1;
};

}  // namespace check
