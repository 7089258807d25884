#include "check/finding_condition_search.h"

#include "check/finding_condition.h"
#include "check/finding_condition_cost.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>

namespace check {

namespace {

const QString &longestColumnName()
{
    static const QString name(FindingCondition::kLongestColumnName, u'X');
    return name;
}

// The findings in one order of the parts, and what is left of them when parts are dropped.
struct Ordered {
    std::unique_ptr<FindingDiagram> findings;
    int root = DecisionDiagram::kTrue;
    DateTimeCondition condition;
    qsizetype size = 0;  // on the longest column name
    int comparisons = 0;

    void rootAt(int node)
    {
        root = node;
        condition = findings->condition(node);
        const QString sql = condition.sql(longestColumnName());
        size = sql.size();
        comparisons = DateTimeCondition::comparisons(sql);
    }

    double cost() { return costOf(findings->diagram().share(root), comparisons); }

    void drop(DateTimePart part) { rootAt(findings->diagram().without(root, findings->levelOfPart(part))); }
};

// The orders of the parts to try: the order decides the condition's size.
// Every order is tried when few parts matter, else the natural order, its
// reverse and their turns. The hour, minute and second always matter, for
// the time of day, and are kept in that order one after the other: that is
// how the time of day reads shortest ("hour > 0 or minute > 0 or second >= 1").
std::vector<std::vector<PartLevel>> ordersOf(const std::vector<PartLevel> &levels)
{
    std::vector<PartLevel> fixed;
    std::vector<std::vector<PartLevel>> blocks;
    std::vector<PartLevel> clock;
    for (const PartLevel &level : levels) {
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

    std::vector<std::vector<PartLevel>> orders;
    for (const std::vector<int> &arrangement : arrangements) {
        std::vector<PartLevel> order = fixed;
        for (const int i : arrangement)
            order.insert(order.end(), blocks[std::size_t(i)].begin(), blocks[std::size_t(i)].end());
        orders.push_back(std::move(order));
    }
    return orders;
}

// The diagrams of every order of the parts; only those with the fewest
// nodes are printed and carried on, printing being the costly step.
std::vector<Ordered> printedOrders(const DateTimeFormat &date, const DateTimeFormat &time,
                                   const std::vector<PartLevel> &levels)
{
    std::vector<std::pair<int, std::unique_ptr<FindingDiagram>>> diagrams;
    for (std::vector<PartLevel> &order : ordersOf(levels)) {
        auto findings = std::make_unique<FindingDiagram>(date, time, std::move(order));
        const int nodes = findings->diagram().reachable(findings->findings());
        diagrams.emplace_back(nodes, std::move(findings));
    }
    std::stable_sort(diagrams.begin(), diagrams.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    constexpr std::size_t kOrdersPrinted = 4;
    std::vector<Ordered> orders;
    for (auto &[nodes, findings] : diagrams) {
        if (orders.size() == kOrdersPrinted)
            break;
        Ordered o;
        o.findings = std::move(findings);
        o.rootAt(o.findings->findings());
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
    DecisionDiagram &diagram = current.findings->diagram();
    std::optional<std::pair<DateTimePart, double>> chosen;
    fits = false;
    for (const PartLevel &level : current.findings->levels()) {
        const int dropped = diagram.without(current.root, current.findings->levelOfPart(level.part));
        if (dropped == current.root)
            continue;
        const QString sql = current.findings->condition(dropped).sql(longestColumnName());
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

SearchedCondition cheapestCondition(const DateTimeFormat &date, const DateTimeFormat &time,
                                    const std::vector<PartLevel> &levels)
{
    std::vector<Ordered> orders = printedOrders(date, time, levels);
    dropCostlyParts(orders);
    Ordered &best = cheapest(orders);
    return {best.condition, best.cost()};
}

}  // namespace check
