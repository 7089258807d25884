#include "check/finding_condition.h"

#include "check/date_time_format.h"
#include "check/date_time_text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace check {

namespace {

// The values of one part that add the same to the short date's length and to
// the long time's length, and that agree on whether they alone make a time of
// day (an hour, minute or second that is not zero).
struct LengthClass {
    int dateLength = 0;
    int timeLength = 0;
    bool timeOfDay = false;
    std::vector<PartRange> values;
    // The share of all values the class holds, for weighing one condition
    // that lets more through against another; see zeroShare().
    double share = 0;
};

struct Level {
    DateTimePart part;
    std::vector<LengthClass> classes;
};

// Many date-time columns hold dates without a time of day, and times are
// often kept to the second, so values are weighed as if half of them had no
// time of day and half had no fraction of a second: an hour, a minute and a
// second of 0 each take the cube root of one half, a millisecond of 0 one
// half, the other values of these parts share the rest evenly, and the parts
// of the date spread evenly over their values.
double zeroShare(DateTimePart part)
{
    static const double clock = std::cbrt(0.5);
    switch (part) {
    case DateTimePart::Hour:
    case DateTimePart::Minute:
    case DateTimePart::Second: return clock;
    case DateTimePart::Millisecond: return 0.5;
    default: return 0;
    }
}

bool isClockPart(DateTimePart part)
{
    return part == DateTimePart::Hour || part == DateTimePart::Minute || part == DateTimePart::Second;
}

Level lengthClasses(DateTimePart part, const DateTimeFormat &date, const DateTimeFormat &time)
{
    Level level{part, {}};
    const PartRange stored = storedRange(part);
    const std::vector<int> dateLengths = date.partLengths(part, stored);
    const std::vector<int> timeLengths = time.partLengths(part, stored);
    auto allSame = [](const std::vector<int> &lengths) {
        return std::adjacent_find(lengths.begin(), lengths.end(), std::not_equal_to<>()) == lengths.end();
    };
    if (!isClockPart(part) && allSame(dateLengths) && allSame(timeLengths)) {
        // A part the formats do not read, or read at one length only: most of them.
        level.classes.push_back({dateLengths.front(), timeLengths.front(), false, {stored}, 1.0});
        return level;
    }
    std::size_t last = 0;  // the class of the value before, which neighbours mostly share
    for (int v = stored.first; v <= stored.last; ++v) {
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
        const int span = stored.last - stored.first + 1;
        const double atZero = zeroShare(part);
        found->share += atZero == 0 ? 1.0 / span : v == 0 ? atZero : (1 - atZero) / (span - 1);
        if (!found->values.empty() && found->values.back().last == v - 1)
            found->values.back().last = v;
        else
            found->values.push_back({v, v});
    }
    return level;
}

// Whether the formats' lengths are the sums of their part terms on a spread
// of values; a token that reads two parts at once cannot be compiled.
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

// A reduced ordered decision diagram over the parts, one level per part in a
// chosen order, each node branching on the level's length classes. Nodes are
// shared, so equal sub-conditions are one node, and a node whose branches all
// lead to the same node is that node: a part that makes no difference there
// drops out.
class Diagram {
public:
    static constexpr int kFalse = 0;
    static constexpr int kTrue = 1;

    explicit Diagram(std::vector<Level> levels) : levels_(std::move(levels))
    {
        nodes_.push_back({int(levels_.size()), {}});
        nodes_.push_back({int(levels_.size()), {}});
    }

    const std::vector<Level> &levels() const { return levels_; }
    int levelOf(int node) const { return nodes_[std::size_t(node)].level; }
    const std::vector<int> &children(int node) const { return nodes_[std::size_t(node)].children; }

    int node(int level, std::vector<int> children)
    {
        if (std::all_of(children.begin(), children.end(), [&](int c) { return c == children.front(); }))
            return children.front();
        auto key = std::make_pair(level, children);
        const auto found = unique_.find(key);
        if (found != unique_.end())
            return found->second;
        nodes_.push_back({level, std::move(children)});
        const int id = int(nodes_.size()) - 1;
        unique_.emplace(std::move(key), id);
        return id;
    }

    int anyOf(int a, int b)
    {
        if (a == b || b == kFalse || a == kTrue)
            return a;
        if (a == kFalse || b == kTrue)
            return b;
        const auto key = std::minmax(a, b);
        const auto found = anyMemo_.find(key);
        if (found != anyMemo_.end())
            return found->second;
        const int level = std::min(levelOf(a), levelOf(b));
        std::vector<int> kids;
        for (std::size_t c = 0; c < levels_[std::size_t(level)].classes.size(); ++c)
            kids.push_back(anyOf(levelOf(a) == level ? children(a)[c] : a, levelOf(b) == level ? children(b)[c] : b));
        const int id = node(level, std::move(kids));
        anyMemo_.emplace(key, id);
        return id;
    }

    // The share of values for which the node holds, going by the classes' shares.
    double share(int n)
    {
        if (n == kFalse || n == kTrue)
            return n == kTrue ? 1.0 : 0.0;
        const auto found = shareMemo_.find(n);
        if (found != shareMemo_.end())
            return found->second;
        const std::vector<LengthClass> &classes = levels_[std::size_t(levelOf(n))].classes;
        double total = 0;
        for (std::size_t c = 0; c < classes.size(); ++c)
            total += classes[c].share * share(children(n)[c]);
        shareMemo_.emplace(n, total);
        return total;
    }

    // The nodes other than n and true that every way from n to true passes
    // through, in ascending order: n is the AND of any of them and of n with
    // that node taken as true.
    const std::vector<int> &dominators(int n)
    {
        static const std::vector<int> none;
        if (n == kFalse || n == kTrue)
            return none;
        const auto found = dominatorMemo_.find(n);
        if (found != dominatorMemo_.end())
            return found->second;
        std::vector<int> common;
        bool first = true;
        for (const int child : children(n)) {
            if (child == kFalse)
                continue;
            std::vector<int> through = dominators(child);
            if (child != kTrue)
                through.insert(std::lower_bound(through.begin(), through.end(), child), child);
            if (first) {
                common = std::move(through);
                first = false;
            } else {
                std::vector<int> both;
                std::set_intersection(common.begin(), common.end(), through.begin(), through.end(),
                                      std::back_inserter(both));
                common = std::move(both);
            }
        }
        return dominatorMemo_.emplace(n, std::move(common)).first->second;
    }

    // The node with `node` taken as true wherever it is reached.
    int withTrueAt(int root, int node)
    {
        std::map<int, int> memo;
        return withTrueAt(root, node, memo);
    }

    // How many nodes lie below the root, itself included: the condition's size, roughly.
    int reachable(int root) const
    {
        std::vector<bool> seen(nodes_.size());
        std::vector<int> open{root};
        int count = 0;
        while (!open.empty()) {
            const int n = open.back();
            open.pop_back();
            if (n == kFalse || n == kTrue || seen[std::size_t(n)])
                continue;
            seen[std::size_t(n)] = true;
            ++count;
            open.insert(open.end(), children(n).begin(), children(n).end());
        }
        return count;
    }

    int levelOfPart(DateTimePart part) const
    {
        for (std::size_t i = 0; i < levels_.size(); ++i)
            if (levels_[i].part == part)
                return int(i);
        return -1;
    }

    // The condition with the level's part no longer tested: true wherever
    // some value of the part would make it true.
    int without(int root, int level)
    {
        std::map<int, int> memo;
        return without(root, level, memo);
    }

private:
    int withTrueAt(int n, int node, std::map<int, int> &memo)
    {
        if (n == node)
            return kTrue;
        if (n == kFalse || n == kTrue)
            return n;
        const auto found = memo.find(n);
        if (found != memo.end())
            return found->second;
        // A copy: new nodes may move the node's own children.
        const std::vector<int> before = children(n);
        std::vector<int> kids;
        for (const int child : before)
            kids.push_back(withTrueAt(child, node, memo));
        const int id = this->node(levelOf(n), std::move(kids));
        memo.emplace(n, id);
        return id;
    }

    int without(int n, int level, std::map<int, int> &memo)
    {
        if (levelOf(n) > level)
            return n;
        const auto found = memo.find(n);
        if (found != memo.end())
            return found->second;
        // A copy: new nodes may move the node's own children.
        const std::vector<int> before = children(n);
        int id = kFalse;
        if (levelOf(n) == level) {
            for (const int child : before)
                id = anyOf(id, child);
        } else {
            std::vector<int> kids;
            for (const int child : before)
                kids.push_back(without(child, level, memo));
            id = node(levelOf(n), std::move(kids));
        }
        memo.emplace(n, id);
        return id;
    }

    struct Node {
        int level;
        std::vector<int> children;
    };
    std::vector<Level> levels_;
    std::vector<Node> nodes_;
    std::map<std::pair<int, std::vector<int>>, int> unique_;
    std::map<std::pair<int, int>, int> anyMemo_;
    std::map<int, double> shareMemo_;
    std::map<int, std::vector<int>> dominatorMemo_;
};

class Compiler {
public:
    Compiler(const DateTimeFormat &date, const DateTimeFormat &time, std::vector<Level> levels)
        : dateFixed_(date.fixedLength()), timeFixed_(time.fixedLength()), diagram_(std::move(levels))
    {
    }

    int findings() { return findings(0, 0, 0, false); }

    // The diagram's node that holds where the value has a time of day.
    int timeOfDay()
    {
        if (hasTimeNode_ < 0)
            hasTimeNode_ = timeOfDay(0, false);
        return hasTimeNode_;
    }

    DateTimeCondition condition(int root)
    {
        timeOfDay();
        memo_.clear();
        return condition(root, memo_).withTimeOfDayFactored();
    }

    Diagram &diagram() { return diagram_; }

private:
    int findings(int level, int dateLength, int timeLength, bool timeOfDay)
    {
        const std::vector<Level> &levels = diagram_.levels();
        if (level == int(levels.size())) {
            const int length = dateFixed_ + dateLength + (timeOfDay ? 1 + timeFixed_ + timeLength : 0);
            return isFindingLength(length) ? Diagram::kTrue : Diagram::kFalse;
        }
        // Lengths stay far within 24 bits: a format's tokens are bounded by its nesting budget.
        const std::uint64_t key = std::uint64_t(level) << 50 | std::uint64_t(dateLength & 0xFFFFFF) << 25 |
                                  std::uint64_t(timeLength & 0xFFFFFF) << 1 | (timeOfDay ? 1 : 0);
        const auto found = findingsMemo_.find(key);
        if (found != findingsMemo_.end())
            return found->second;
        std::vector<int> kids;
        for (const LengthClass &c : levels[std::size_t(level)].classes)
            kids.push_back(
                findings(level + 1, dateLength + c.dateLength, timeLength + c.timeLength, timeOfDay || c.timeOfDay));
        const int id = diagram_.node(level, std::move(kids));
        findingsMemo_.emplace(key, id);
        return id;
    }

    int timeOfDay(int level, bool seen)
    {
        const std::vector<Level> &levels = diagram_.levels();
        if (level == int(levels.size()))
            return seen ? Diagram::kTrue : Diagram::kFalse;
        int &known = timeOfDayMemo_[std::make_pair(level, seen)];
        if (known != 0)
            return known - 1;
        std::vector<int> kids;
        for (const LengthClass &c : levels[std::size_t(level)].classes)
            kids.push_back(timeOfDay(level + 1, seen || c.timeOfDay));
        const int id = diagram_.node(level, std::move(kids));
        timeOfDayMemo_[std::make_pair(level, seen)] = id + 1;
        return id;
    }

    DateTimeCondition condition(int n, std::map<int, DateTimeCondition> &memo)
    {
        if (n == Diagram::kFalse || n == Diagram::kTrue)
            return DateTimeCondition::constant(n == Diagram::kTrue);
        if (n == hasTimeNode_)
            return DateTimeCondition::hasTimeOfDay();
        const auto found = memo.find(n);
        if (found != memo.end())
            return found->second;

        const Level &level = diagram_.levels()[std::size_t(diagram_.levelOf(n))];
        const std::vector<int> &kids = diagram_.children(n);
        // The values of the part by the node they lead to, in the order first met.
        std::vector<std::pair<int, std::vector<PartRange>>> branches;
        std::vector<PartRange> toTrue;
        for (std::size_t c = 0; c < kids.size(); ++c) {
            const std::vector<PartRange> &values = level.classes[c].values;
            if (kids[c] == Diagram::kTrue) {
                toTrue.insert(toTrue.end(), values.begin(), values.end());
                continue;
            }
            if (kids[c] == Diagram::kFalse)
                continue;
            auto branch =
                std::find_if(branches.begin(), branches.end(), [&](const auto &b) { return b.first == kids[c]; });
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
            const int nearest = *std::min_element(through.begin(), through.end(), [&](int a, int b) {
                return diagram_.levelOf(a) < diagram_.levelOf(b);
            });
            DateTimeCondition apart =
                DateTimeCondition::allOf({condition(diagram_.withTrueAt(n, nearest), memo), condition(nearest, memo)});
            if (sqlSize(apart) < sqlSize(result))
                result = std::move(apart);
        }
        memo.emplace(n, result);
        return result;
    }

    static qsizetype sqlSize(const DateTimeCondition &c) { return c.isConstant() ? 0 : c.sql(u"C").size(); }

    int dateFixed_;
    int timeFixed_;
    Diagram diagram_;
    std::unordered_map<std::uint64_t, int> findingsMemo_;
    std::map<int, DateTimeCondition> memo_;
    std::map<std::pair<int, bool>, int> timeOfDayMemo_;  // node + 1; 0 while unknown
    int hasTimeNode_ = -1;
};

const QString &longestColumnName()
{
    static const QString name(FindingCondition::kLongestColumnName, u'X');
    return name;
}

// Handing a row out costs about as much as this many comparisons on EXTRACT,
// as the benchmark measures the engine (README, Benchmark).
constexpr double kComparisonsPerRow = 18;

// What a condition costs per row, in rows handed out: the share of rows it
// lets through, and its comparisons as if each were evaluated. Reading every
// row costs 1.
double costOf(double share, int comparisons)
{
    return share + comparisons / kComparisonsPerRow;
}

// The findings in one order of the parts, and what is left of them when parts are dropped.
struct Ordered {
    std::unique_ptr<Compiler> compiler;
    int root = Diagram::kTrue;
    DateTimeCondition condition;
    qsizetype size = 0;  // on the longest column name
    int comparisons = 0;

    void rootAt(int node)
    {
        root = node;
        condition = compiler->condition(node);
        const QString sql = condition.sql(longestColumnName());
        size = sql.size();
        comparisons = DateTimeCondition::comparisons(sql);
    }

    double cost() { return costOf(compiler->diagram().share(root), comparisons); }

    void drop(DateTimePart part) { rootAt(compiler->diagram().without(root, compiler->diagram().levelOfPart(part))); }
};

// The orders of the parts to try: the order decides the condition's size.
// Every order is tried when few parts matter, else the natural order, its
// reverse and their turns. The hour, minute and second always matter, for
// the time of day, and are kept in that order one after the other: that is
// how the time of day reads shortest ("hour > 0 or minute > 0 or second >= 1").
std::vector<std::vector<Level>> ordersOf(const std::vector<Level> &levels)
{
    std::vector<Level> fixed;
    std::vector<std::vector<Level>> blocks;
    std::vector<Level> clock;
    for (const Level &level : levels) {
        if (level.classes.size() == 1)
            fixed.push_back(level);
        else if (isClockPart(level.part))
            clock.push_back(level);
        else
            blocks.push_back({level});
    }
    blocks.push_back(clock);

    std::vector<int> index(blocks.size());
    for (std::size_t i = 0; i < index.size(); ++i)
        index[i] = int(i);
    std::vector<std::vector<int>> arrangements;
    if (blocks.size() <= 4) {
        do
            arrangements.push_back(index);
        while (std::next_permutation(index.begin(), index.end()));
    } else {
        for (int direction = 0; direction < 2; ++direction) {
            for (std::size_t turn = 0; turn < index.size(); ++turn) {
                arrangements.push_back(index);
                std::rotate(index.begin(), index.begin() + 1, index.end());
            }
            std::reverse(index.begin(), index.end());
        }
    }

    std::vector<std::vector<Level>> orders;
    for (const std::vector<int> &arrangement : arrangements) {
        std::vector<Level> order = fixed;
        for (const int i : arrangement)
            order.insert(order.end(), blocks[std::size_t(i)].begin(), blocks[std::size_t(i)].end());
        orders.push_back(std::move(order));
    }
    return orders;
}

}  // namespace

namespace {

// The diagrams of every order of the parts; only those with the fewest
// nodes are printed and carried on, printing being the costly step.
std::vector<Ordered> printedOrders(const DateTimeFormat &date, const DateTimeFormat &time,
                                   const std::vector<Level> &levels)
{
    std::vector<std::pair<int, std::unique_ptr<Compiler>>> diagrams;
    for (std::vector<Level> &order : ordersOf(levels)) {
        auto compiler = std::make_unique<Compiler>(date, time, std::move(order));
        const int nodes = compiler->diagram().reachable(compiler->findings());
        diagrams.emplace_back(nodes, std::move(compiler));
    }
    std::stable_sort(diagrams.begin(), diagrams.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    constexpr std::size_t kOrdersPrinted = 4;
    std::vector<Ordered> orders;
    for (auto &[nodes, compiler] : diagrams) {
        if (orders.size() == kOrdersPrinted)
            break;
        Ordered o;
        o.compiler = std::move(compiler);
        o.rootAt(o.compiler->findings());
        orders.push_back(std::move(o));
    }
    return orders;
}

// All orders say the same; the one with the fewest comparisons, then the shortest.
Ordered &cheapest(std::vector<Ordered> &orders)
{
    return *std::min_element(orders.begin(), orders.end(), [](const Ordered &a, const Ordered &b) {
        return std::tie(a.comparisons, a.size) < std::tie(b.comparisons, b.size);
    });
}

// The part whose drop from the cheapest order's condition costs least (one
// that brings the condition within the size bound first), and what the
// condition then costs; nothing when no part is left to drop.
std::optional<std::pair<DateTimePart, double>> cheapestDrop(Ordered &current, bool &fits)
{
    Diagram &diagram = current.compiler->diagram();
    std::optional<std::pair<DateTimePart, double>> chosen;
    fits = false;
    for (const Level &level : diagram.levels()) {
        const int dropped = diagram.without(current.root, diagram.levelOfPart(level.part));
        if (dropped == current.root)
            continue;
        const QString sql = current.compiler->condition(dropped).sql(longestColumnName());
        const bool within = sql.size() <= FindingCondition::kMaxSqlLength;
        const double cost = costOf(diagram.share(dropped), DateTimeCondition::comparisons(sql));
        if (!chosen || (within && !fits) || (within == fits && cost < chosen->second)) {
            chosen = std::make_pair(level.part, cost);
            fits = within;
        }
    }
    return chosen;
}

// Dropping a part from the condition lets more rows through but may save
// more comparisons than that costs, and brings a condition over the size
// bound within it. One part at a time, the drop that costs least, while the
// condition is over the bound or the drop costs less than keeping the part.
// Every order drops the same parts, so that all still say the same.
void dropCostlyParts(std::vector<Ordered> &orders)
{
    for (;;) {
        Ordered &current = cheapest(orders);
        const bool over = current.size > FindingCondition::kMaxSqlLength;
        bool fits = false;
        const std::optional<std::pair<DateTimePart, double>> chosen = cheapestDrop(current, fits);
        if (!chosen || (!over && chosen->second >= current.cost()))
            break;
        for (Ordered &o : orders)
            o.drop(chosen->first);
    }
}

}  // namespace

FindingCondition FindingCondition::compile(const platform::FormatSettings &settings)
{
    // The two formats as DateTimeText measures a value with them.
    const DateTimeFormat date(settings.shortDateFormat, settings);
    const DateTimeFormat time(settings.longTimeFormat, settings);
    FindingCondition result;
    if (!termsAddUp(date) || !termsAddUp(time))
        return result;

    std::vector<Level> levels;
    for (const DateTimePart part : kDateTimeParts)
        levels.push_back(lengthClasses(part, date, time));
    std::vector<Ordered> orders = printedOrders(date, time, levels);
    dropCostlyParts(orders);

    Ordered &best = cheapest(orders);
    // Reading every row costs 1 and no comparison.
    if (best.cost() >= 1)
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
    return !isStorableValue(value) || condition_.holdsFor(value);
}

}  // namespace check
