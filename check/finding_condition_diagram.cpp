/*
 * Groups the stored values of each part into classes of equal length and builds a decision diagram
 * with one level per part and one branch per class. findings() adds up lengths on the way down and
 * decides at the bottom whether the total is a finding; condition() turns a node of the diagram
 * back into comparisons on the parts. The node for "has a time of day" must exist before printing
 * starts, so that it is recognised and printed as one condition.
 */
#include "check/finding_condition_diagram.h"

#include "check/date_time_text.h"
#include "check/finding_condition_cost.h"

#include <algorithm>
#include <functional>

namespace check {

// With an hour written without a leading zero in the time only, the classes are 0, 1 to 9 and 10
// to 23. The first two are equally long but differ in timeOfDay; their shares are about 0.79 and
// 0.08.
PartLevel lengthClasses(DateTimePart part, const DateTimeFormat &date, const DateTimeFormat &time)
{
    PartLevel level{part, {}};
    const PartRange stored = storedRange(part);
    const std::vector<int> dateLengths = date.partLengths(part, stored);
    const std::vector<int> timeLengths = time.partLengths(part, stored);
    auto allSame = [](const std::vector<int> &lengths) {
        return std::adjacent_find(lengths.begin(), lengths.end(), std::not_equal_to<>()) == lengths.end();
    };
    // Clock parts cannot take this short way: 0 and the other values need separate classes even at
    // equal lengths, because they decide whether the time is written at all.
    if (!isClockPart(part) && allSame(dateLengths) && allSame(timeLengths)) {
        // A part the formats do not read, or read at one length only: most of them.
        level.classes.push_back({dateLengths.front(), timeLengths.front(), false, {stored}, 1.0});
        return level;
    }
    const ValueShares shares = valueShares(part);
    std::size_t last = 0;  // the class of the value before, which neighbours mostly share
    for (int v = stored.first; v <= stored.last; ++v) {
        // Both vectors start at the part's first stored value, so month 1 is at index 0.
        const int dateLength = dateLengths[std::size_t(v - stored.first)];
        const int timeLength = timeLengths[std::size_t(v - stored.first)];
        const bool timeOfDay = isClockPart(part) && v != 0;
        auto matches = [&](const LengthClass &c) {
            return c.dateLength == dateLength && c.timeLength == timeLength && c.timeOfDay == timeOfDay;
        };
        auto found = last < level.classes.size() && matches(level.classes[last])
                         ? level.classes.begin() + std::ptrdiff_t(last)
                         : std::find_if(level.classes.begin(), level.classes.end(), matches);
        if (found == level.classes.end()) {
            level.classes.push_back({dateLength, timeLength, timeOfDay, {}});
            found = level.classes.end() - 1;
        }
        last = std::size_t(found - level.classes.begin());
        found->share += shares.of(v);
        // Values come in ascending order, so a class grows its last range or opens a new one. With
        // full English month names in the date only, the class of length 8 gets 2 to 2 and 11 to
        // 12.
        if (!found->values.empty() && found->values.back().last == v - 1)
            found->values.back().last = v;
        else
            found->values.push_back({v, v});
    }
    return level;
}

// Compares the sum of terms with the measured length on 24 sample values. The multipliers spread
// the samples so that each month, weekday and hour occurs; the first has year 1, month 6 and day
// 23. Parts are set independently, so a weekday need not fit its date.
bool termsAddUp(const DateTimeFormat &format)
{
    for (int i = 0; i < 24; ++i) {
        db::DateTimeValue value;
        for (const DateTimePart part : kDateTimeParts) {
            const PartRange stored = storedRange(part);
            const int span = stored.last - stored.first + 1;
            setPartValue(value, part, stored.first + int((i * 7919L + int(part) * 104729L) % span));
        }
        int sum = format.fixedLength();
        for (const DateTimePart part : kDateTimeParts)
            sum += format.partLength(part, partValue(value, part));
        if (sum != format.length(value))
            return false;
    }
    return true;
}

namespace {

std::vector<int> classCounts(const std::vector<PartLevel> &levels)
{
    std::vector<int> counts;
    counts.reserve(levels.size());
    for (const PartLevel &level : levels)
        counts.push_back(int(level.classes.size()));
    return counts;
}

// Flattened level after level, in the order of classCounts(), because DecisionDiagram finds a
// level's shares by those counts.
std::vector<double> classShares(const std::vector<PartLevel> &levels)
{
    std::size_t classes = 0;
    for (const PartLevel &level : levels)
        classes += level.classes.size();
    std::vector<double> shares;
    shares.reserve(classes);
    for (const PartLevel &level : levels)
        for (const LengthClass &c : level.classes)
            shares.push_back(c.share);
    return shares;
}

// Only for comparing conditions with each other: the column name is one letter, and a constant
// counts as 0.
qsizetype sqlSize(const DateTimeCondition &c)
{
    return c.isConstant() ? 0 : c.sql(u"C").size();
}

}  // namespace

// diagram_ is built from the member levels_, as the parameter has been moved from by then; levels_
// must therefore stay declared before diagram_.
FindingDiagram::FindingDiagram(const DateTimeFormat &date, const DateTimeFormat &time, std::vector<PartLevel> levels)
    : dateFixed_(date.fixedLength()), timeFixed_(time.fixedLength()), levels_(std::move(levels)),
      diagram_(classCounts(levels_), classShares(levels_))
{
}

int FindingDiagram::levelOfPart(DateTimePart part) const
{
    for (std::size_t i = 0; i < levels_.size(); ++i)
        if (levels_[i].part == part)
            return int(i);
    return -1;
}

int FindingDiagram::timeOfDay()
{
    // Negative means not built yet; the node is made once and then reused.
    if (hasTimeNode_ < 0)
        hasTimeNode_ = timeOfDay(0, false);
    return hasTimeNode_;
}

DateTimeCondition FindingDiagram::condition(int root)
{
    timeOfDay();
    memo_.clear();
    return condition(root, memo_).withTimeOfDayFactored();
}

int FindingDiagram::findings(int level, int dateLength, int timeLength, bool timeOfDay)
{
    if (level == int(levels_.size())) {
        // Without a time of day the time's lengths are ignored. A date of 10 and a time of 8 give
        // 19, no finding; a time of 7 gives 18, a finding.
        const int length = dateFixed_ + dateLength + (timeOfDay ? 1 + timeFixed_ + timeLength : 0);
        return isFindingLength(length) ? DecisionDiagram::kTrue : DecisionDiagram::kFalse;
    }
    // Lengths stay far within 24 bits: a format's tokens are bounded by its nesting budget.
    const std::uint64_t key = std::uint64_t(level) << 50 | std::uint64_t(dateLength & 0xFFFFFF) << 25 |
                              std::uint64_t(timeLength & 0xFFFFFF) << 1 | (timeOfDay ? 1 : 0);
    // What follows depends only on the sums and the flag so far, so ways that agree in them share
    // a node. Under "d/M/yyyy", 5 December and 12 May of one year both arrive at the weekday with
    // the same key.
    const auto found = findingsMemo_.find(key);
    if (found != findingsMemo_.end())
        return found->second;
    std::vector<int> kids;
    for (const LengthClass &c : levels_[std::size_t(level)].classes)
        kids.push_back(
            findings(level + 1, dateLength + c.dateLength, timeLength + c.timeLength, timeOfDay || c.timeOfDay));
    const int id = diagram_.node(level, std::move(kids));
    findingsMemo_.emplace(key, id);
    return id;
}

int FindingDiagram::timeOfDay(int level, bool seen)
{
    if (level == int(levels_.size()))
        return seen ? DecisionDiagram::kTrue : DecisionDiagram::kFalse;
    // Results are stored one higher, since a new entry starts at 0 and kFalse is 0 too.
    int &known = timeOfDayMemo_[std::make_pair(level, seen)];
    if (known != 0)
        return known - 1;
    std::vector<int> kids;
    for (const LengthClass &c : levels_[std::size_t(level)].classes)
        kids.push_back(timeOfDay(level + 1, seen || c.timeOfDay));
    const int id = diagram_.node(level, std::move(kids));
    timeOfDayMemo_[std::make_pair(level, seen)] = id + 1;
    return id;
}

DateTimeCondition FindingDiagram::condition(int n, std::map<int, DateTimeCondition> &memo)
{
    if (n == DecisionDiagram::kFalse || n == DecisionDiagram::kTrue)
        return DateTimeCondition::constant(n == DecisionDiagram::kTrue);
    if (n == hasTimeNode_)
        return DateTimeCondition::hasTimeOfDay();
    const auto found = memo.find(n);
    if (found != memo.end())
        return found->second;

    const PartLevel &level = levels_[std::size_t(diagram_.levelOf(n))];
    // This reference may not outlive making a node, and the recursion below can make some through
    // withTrueAt(). So the branches are gathered completely first, and kids is not read after that
    // loop.
    const std::vector<int> &kids = diagram_.children(n);
    // The values of the part by the node they lead to, in the order first met.
    std::vector<std::pair<int, std::vector<PartRange>>> branches;
    std::vector<PartRange> toTrue;
    for (std::size_t c = 0; c < kids.size(); ++c) {
        const std::vector<PartRange> &values = level.classes[c].values;
        if (kids[c] == DecisionDiagram::kTrue) {
            toTrue.insert(toTrue.end(), values.begin(), values.end());
            continue;
        }
        // Values that lead to false are left out: no term of the OR admits them.
        if (kids[c] == DecisionDiagram::kFalse)
            continue;
        // Classes that lead to the same child are merged under one guard, so the child's condition
        // is printed once for them.
        auto branch = std::find_if(branches.begin(), branches.end(), [&](const auto &b) { return b.first == kids[c]; });
        if (branch == branches.end())
            branches.emplace_back(kids[c], values);
        else
            branch->second.insert(branch->second.end(), values.begin(), values.end());
    }

    std::vector<DateTimeCondition> terms{DateTimeCondition::partIn(level.part, toTrue)};
    for (auto &[child, values] : branches) {
        // Where the part leads to true anyway, the branch may as well hold:
        // the guard can take those values in when that makes it shorter.
        DateTimeCondition guard = DateTimeCondition::partIn(level.part, values);
        std::vector<PartRange> wider = values;
        wider.insert(wider.end(), toTrue.begin(), toTrue.end());
        DateTimeCondition widerGuard = DateTimeCondition::partIn(level.part, std::move(wider));
        // If months 4 to 9 lead to the child and 10 to 12 to true, the wider guard is 4 to 12,
        // which needs no upper bound.
        if (sqlSize(widerGuard) < sqlSize(guard))
            guard = std::move(widerGuard);
        terms.push_back(DateTimeCondition::allOf({std::move(guard), condition(child, memo)}));
    }
    DateTimeCondition result = DateTimeCondition::anyOf(std::move(terms));
    // A node that every way to true passes through can stand apart, as in
    // "(minute > 0 or second >= 1) and (month > 9 or day > 9)", where the
    // branches would each repeat it.
    // The nearest such node is tried: taking the others apart as well
    // costs time that grows fast with the diagram, for little gain.
    const std::vector<int> &through = diagram_.dominators(n);
    if (!through.empty()) {
        // The nearest is the one on the smallest level, the first that each way to true meets
        // below n.
        const int nearest = *std::min_element(through.begin(), through.end(),
                                              [&](int a, int b) { return diagram_.levelOf(a) < diagram_.levelOf(b); });
        DateTimeCondition apart =
            DateTimeCondition::allOf({condition(diagram_.withTrueAt(n, nearest), memo), condition(nearest, memo)});
        // Both forms hold for the same values, so length alone decides; a tie keeps the plain OR.
        if (sqlSize(apart) < sqlSize(result))
            result = std::move(apart);
    }
    memo.emplace(n, result);
    return result;
}

}  // namespace check
