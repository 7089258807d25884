/*
 * Checks decision diagrams over three small variables against plain functions evaluated at all 24
 * combinations of values. build turns a function into a node by asking it for every combination,
 * holds follows a node's branches back to an answer, and nodesBelow lists the nodes a root
 * reaches. Each function in the table goes through the same parameterized tests. Where the
 * expected result is itself a function, it is built in the same diagram as the node under test:
 * equal functions share one number there, so comparing two ints compares two functions, which
 * would mean nothing across diagrams.
 */
#include "check/decision_diagram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using check::DecisionDiagram;

// Three variables of 3, 2 and 4 values, each value with its own share.
const std::vector<int> kBranchCounts = {3, 2, 4};
// The shares lie end to end, level by level: the first variable's start at index 0, the second's
// at 3, the third's at 5. Each variable's own shares add up to 1.
const std::vector<double> kBranchShares = {0.5, 0.25, 0.25, 0.9, 0.1, 0.1, 0.2, 0.3, 0.4};

using Values = std::vector<int>;
using Function = std::function<bool(const Values &)>;

DecisionDiagram makeDiagram()
{
    return DecisionDiagram(kBranchCounts, kBranchShares);
}

// Visits all 3 * 2 * 4 = 24 combinations. The same vector is reused throughout, so a visitor that
// wants to keep the values must copy them.
void forEachValues(const std::function<void(const Values &)> &visit)
{
    Values v(3);
    for (v[0] = 0; v[0] < 3; ++v[0])
        for (v[1] = 0; v[1] < 2; ++v[1])
            for (v[2] = 0; v[2] < 4; ++v[2])
                visit(v);
}

// The variables count as independent, so the shares multiply: the values 2, 1, 3 give 0.25 * 0.1 *
// 0.4 = 0.01. The offsets 3 and 5 must follow kBranchCounts.
double shareOf(const Values &v)
{
    return kBranchShares[std::size_t(v[0])] * kBranchShares[std::size_t(3 + v[1])] *
           kBranchShares[std::size_t(5 + v[2])];
}

// The function's node, made top down from its values: the way the check
// builds its diagrams.
int build(DecisionDiagram &d, const Function &f, std::size_t level, Values &v)
{
    if (level == v.size())
        return f(v) ? DecisionDiagram::kTrue : DecisionDiagram::kFalse;
    std::vector<int> children;
    // v is shared by the whole recursion. A deeper level leaves its entry one past the end, but
    // its loop sets it back to 0 before f is asked again.
    for (v[level] = 0; v[level] < d.branchCount(int(level)); ++v[level])
        children.push_back(build(d, f, level + 1, v));
    // Called even when all children are equal. The node counts expected below hold only if node()
    // then gives back that child, and gives an existing number for a node it already has.
    return d.node(int(level), std::move(children));
}

int build(DecisionDiagram &d, const Function &f)
{
    Values v(3);
    return build(d, f, 0, v);
}

// Whether the node holds for the values, and the nodes its way passes through.
bool holds(const DecisionDiagram &d, int node, const Values &v, std::vector<int> *way = nullptr)
{
    // Ends because a child's level is greater than its parent's. A variable the way skips is not
    // read, as its value makes no difference there.
    while (node != DecisionDiagram::kFalse && node != DecisionDiagram::kTrue) {
        if (way)
            way->push_back(node);
        node = d.children(node)[std::size_t(v[std::size_t(d.levelOf(node))])];
    }
    return node == DecisionDiagram::kTrue;
}

std::vector<int> nodesBelow(const DecisionDiagram &d, int root)
{
    std::set<int> seen;
    std::vector<int> open{root};
    while (!open.empty()) {
        const int n = open.back();
        open.pop_back();
        // A shared node can be pushed once per parent; the set lets its children be opened only
        // the first time. Constants are left out, so a constant root gives an empty list.
        if (n == DecisionDiagram::kFalse || n == DecisionDiagram::kTrue || !seen.insert(n).second)
            continue;
        // The two iterators come from separate calls, so this needs children() to return a
        // reference to one stored vector.
        open.insert(open.end(), d.children(n).begin(), d.children(n).end());
    }
    return {seen.begin(), seen.end()};
}

struct FunctionCase {
    const char *name;
    Function f;
    // Constants don't count. MiddleChooses has 4: the first variable's node, two for the middle
    // one (first is 1 or not), and a single test of the last below 2 that both share.
    int nodes;  // the reduced diagram's size, worked out by hand
};

void PrintTo(const FunctionCase &c, std::ostream *out)
{
    *out << c.name;
}

const FunctionCase kFunctions[] = {
    {"Never", [](const Values &) { return false; }, 0},
    {"Always", [](const Values &) { return true; }, 0},
    {"FirstIsOne", [](const Values &v) { return v[0] == 1; }, 1},
    {"LastAboveOne", [](const Values &v) { return v[2] > 1; }, 1},
    {"FirstOrMiddle", [](const Values &v) { return v[0] == 2 || v[1] == 1; }, 2},
    {"FirstAndLast", [](const Values &v) { return v[0] >= 1 && v[2] == 3; }, 2},
    // After the first variable, what is left depends on the sum's parity only.
    {"SumIsOdd", [](const Values &v) { return (v[0] + v[1] + v[2]) % 2 == 1; }, 5},
    {"MiddleChooses", [](const Values &v) { return v[1] == 0 ? v[2] < 2 : v[0] != 1; }, 4},
};

class DecisionDiagramOf : public testing::TestWithParam<FunctionCase> {};

TEST_P(DecisionDiagramOf, HoldsWhereTheFunctionDoes)
{
    DecisionDiagram d = makeDiagram();
    const int root = build(d, GetParam().f);
    forEachValues([&](const Values &v) { EXPECT_EQ(holds(d, root, v), GetParam().f(v)) << v[0] << v[1] << v[2]; });
}

// No node branches to one node alone, no two nodes are the same, and an
// equal function is the same node.
TEST_P(DecisionDiagramOf, IsReducedAndShared)
{
    DecisionDiagram d = makeDiagram();
    const int root = build(d, GetParam().f);
    const std::vector<int> nodes = nodesBelow(d, root);
    EXPECT_EQ(int(nodes.size()), GetParam().nodes);
    EXPECT_EQ(d.reachable(root), GetParam().nodes);
    std::set<std::pair<int, std::vector<int>>> distinct;
    for (const int n : nodes) {
        const std::vector<int> &children = d.children(n);
        ASSERT_EQ(int(children.size()), d.branchCount(d.levelOf(n)));
        EXPECT_FALSE(std::all_of(children.begin(), children.end(), [&](int c) { return c == children.front(); }))
            << "node " << n << " makes no difference";
        // Constants pass too, as their level is 3, one past the last variable.
        for (const int child : children)
            EXPECT_GT(d.levelOf(child), d.levelOf(n));
        EXPECT_TRUE(distinct.insert({d.levelOf(n), children}).second) << "node " << n << " twice";
    }
    // Building again must find the existing nodes rather than add copies.
    EXPECT_EQ(build(d, GetParam().f), root);
}

TEST_P(DecisionDiagramOf, ShareIsTheSharesOfTheValuesItHoldsFor)
{
    DecisionDiagram d = makeDiagram();
    const int root = build(d, GetParam().f);
    double expected = 0;
    forEachValues([&](const Values &v) {
        if (GetParam().f(v))
            expected += shareOf(v);
    });
    // FirstOrMiddle gives 1 - 0.75 * 0.9 = 0.325. The tolerance is needed because the two sums may
    // round differently.
    EXPECT_NEAR(d.share(root), expected, 1e-12);
}

// Pairs each function with every one in the table, itself and the constants included, and in both
// orders.
TEST_P(DecisionDiagramOf, AnyOfIsTheNodeOfEitherFunction)
{
    for (const FunctionCase &other : kFunctions) {
        SCOPED_TRACE(other.name);
        DecisionDiagram d = makeDiagram();
        const int a = build(d, GetParam().f);
        const int b = build(d, other.f);
        const int either = build(d, [&](const Values &v) { return GetParam().f(v) || other.f(v); });
        EXPECT_EQ(d.anyOf(a, b), either);
        EXPECT_EQ(d.anyOf(b, a), either);
    }
}

// Without a variable the function holds where some value of that variable
// would make it hold.
TEST_P(DecisionDiagramOf, WithoutALevelHoldsForSomeValueOfIt)
{
    for (int level = 0; level < 3; ++level) {
        SCOPED_TRACE(level);
        DecisionDiagram d = makeDiagram();
        const int root = build(d, GetParam().f);
        const int expected = build(d, [&](const Values &v) {
            // A copy, since v is the state of build's own loops. The entry at this level is
            // overwritten, so the result can't depend on it: FirstAndLast without level 0 becomes
            // "last is 3".
            Values other = v;
            for (other[std::size_t(level)] = 0; other[std::size_t(level)] < d.branchCount(level);
                 ++other[std::size_t(level)])
                if (GetParam().f(other))
                    return true;
            return false;
        });
        const int without = d.without(root, level);
        EXPECT_EQ(without, expected);
        for (const int n : nodesBelow(d, without))
            EXPECT_NE(d.levelOf(n), level);
    }
}

TEST_P(DecisionDiagramOf, WithTrueAtANodeHoldsWhereItsWayReachesIt)
{
    DecisionDiagram d = makeDiagram();
    const int root = build(d, GetParam().f);
    // The list is complete before the loop adds nodes to the diagram. It includes the root, which
    // every way passes, so the expected result for it is the constant true.
    for (const int node : nodesBelow(d, root)) {
        SCOPED_TRACE(node);
        const int expected = build(d, [&](const Values &v) {
            std::vector<int> way;
            const bool result = holds(d, root, v, &way);
            return result || std::find(way.begin(), way.end(), node) != way.end();
        });
        EXPECT_EQ(d.withTrueAt(root, node), expected);
    }
}

// Every way to true passes through each of a node's dominators, so that
// the node is the AND of the dominator and of itself with the dominator
// taken as true; a node that some way to true passes by is none.
TEST_P(DecisionDiagramOf, DominatorsLieOnEveryWayToTrue)
{
    DecisionDiagram d = makeDiagram();
    const int root = build(d, GetParam().f);
    for (const int n : nodesBelow(d, root)) {
        SCOPED_TRACE(n);
        const std::vector<int> dominators = d.dominators(n);
        // The binary search below needs this order.
        EXPECT_TRUE(std::is_sorted(dominators.begin(), dominators.end()));
        for (const int other : nodesBelow(d, n)) {
            if (other == n)
                continue;
            bool onEveryWay = true;
            forEachValues([&](const Values &v) {
                std::vector<int> way;
                // Only ways that end in true count; one that ends in false may miss the node
                // without ruling it out.
                if (holds(d, n, v, &way) && std::find(way.begin(), way.end(), other) == way.end())
                    onEveryWay = false;
            });
            const bool listed = std::binary_search(dominators.begin(), dominators.end(), other);
            EXPECT_EQ(listed, onEveryWay) << "node " << other;
            if (!listed)
                continue;
            // The dominator itself is tested separately by the AND below, so nothing is lost by
            // taking it as true here.
            const int rest = d.withTrueAt(n, other);
            forEachValues([&](const Values &v) {
                EXPECT_EQ(holds(d, n, v), holds(d, rest, v) && holds(d, other, v)) << v[0] << v[1] << v[2];
            });
        }
    }
}

// The case's name becomes part of the test's name, so it must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Functions, DecisionDiagramOf, testing::ValuesIn(kFunctions),
                         [](const testing::TestParamInfo<FunctionCase> &info) { return std::string(info.param.name); });

// The case the check relies on: "(first is not 0) and (last is 3)" stands
// apart as the AND of two nodes, the last variable's test on every way.
TEST(DecisionDiagram, AConditionOnEveryWayIsADominator)
{
    DecisionDiagram d = makeDiagram();
    const int root = build(d, [](const Values &v) { return v[0] >= 1 && v[2] == 3; });
    // Built on its own, yet it gets the number of the node already below root, which is why it can
    // be compared with the dominators listed.
    const int last = build(d, [](const Values &v) { return v[2] == 3; });
    EXPECT_EQ(d.dominators(root), std::vector<int>{last});
    EXPECT_EQ(d.withTrueAt(root, last), build(d, [](const Values &v) { return v[0] >= 1; }));
}

TEST(DecisionDiagram, ConstantsLieBelowEveryLevel)
{
    const DecisionDiagram d = makeDiagram();
    EXPECT_EQ(d.levelCount(), 3);
    EXPECT_EQ(d.levelOf(DecisionDiagram::kFalse), 3);
    EXPECT_EQ(d.levelOf(DecisionDiagram::kTrue), 3);
    DecisionDiagram shares = makeDiagram();
    EXPECT_EQ(shares.share(DecisionDiagram::kTrue), 1.0);
    EXPECT_EQ(shares.share(DecisionDiagram::kFalse), 0.0);
    EXPECT_TRUE(shares.dominators(DecisionDiagram::kTrue).empty());
}

}  // namespace
