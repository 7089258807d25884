/*
 * Builds functions as shared nodes and measures or rewrites them by recursion from the top level
 * down. Apart from the two constants, nodes are made by node(), which gives equal functions one
 * number; the memo tables and the a == b shortcut rest on that. Facts about a single node are kept
 * for the diagram's life, since a node never changes, while withTrueAt() and without() use a fresh
 * memo per call because their answers also depend on a second argument.
 */
#include "check/decision_diagram.h"

#include <algorithm>
#include <iterator>

namespace check {

DecisionDiagram::DecisionDiagram(std::vector<int> branchCounts, std::vector<double> branchShares)
    : branchCounts_(std::move(branchCounts)), branchShares_(std::move(branchShares))
{
    // Running sums of the counts: 1, 3 and 2 branches give the starts 0, 1 and 4.
    firstBranch_.reserve(branchCounts_.size());
    std::size_t first = 0;
    for (const int count : branchCounts_) {
        firstBranch_.push_back(first);
        first += std::size_t(count);
    }
    // The constants must be pushed first, false before true, so that their indices equal kFalse
    // and kTrue.
    nodes_.push_back({levelCount(), {}});
    nodes_.push_back({levelCount(), {}});
}

int DecisionDiagram::node(int level, std::vector<int> children)
{
    // Needs at least one child, as front() is what a node without a real choice is replaced by.
    if (std::all_of(children.begin(), children.end(), [&](int c) { return c == children.front(); }))
        return children.front();
    // The key copies the children before they are moved into the new node.
    auto key = std::make_pair(level, children);
    const auto found = unique_.find(key);
    if (found != unique_.end())
        return found->second;
    nodes_.push_back({level, std::move(children)});
    const int id = int(nodes_.size()) - 1;
    unique_.emplace(std::move(key), id);
    return id;
}

int DecisionDiagram::anyOf(int a, int b)
{
    if (a == b || b == kFalse || a == kTrue)
        return a;
    if (a == kFalse || b == kTrue)
        return b;
    // OR does not depend on the order, so (7, 3) and (3, 7) share one entry.
    const auto key = std::minmax(a, b);
    const auto found = anyMemo_.find(key);
    if (found != anyMemo_.end())
        return found->second;
    // Constants have level levelCount(), so the smaller level is that of a real node. An operand
    // that starts lower does not test this level and goes whole into each branch: with a on level
    // 2 and b on level 4, each child of a is joined with all of b.
    const int level = std::min(levelOf(a), levelOf(b));
    std::vector<int> kids;
    for (int c = 0; c < branchCount(level); ++c)
        kids.push_back(anyOf(levelOf(a) == level ? children(a)[std::size_t(c)] : a,
                             levelOf(b) == level ? children(b)[std::size_t(c)] : b));
    const int id = node(level, std::move(kids));
    anyMemo_.emplace(key, id);
    return id;
}

double DecisionDiagram::share(int n)
{
    if (n == kFalse || n == kTrue)
        return n == kTrue ? 1.0 : 0.0;
    const auto found = shareMemo_.find(n);
    if (found != shareMemo_.end())
        return found->second;
    // Levels skipped on the way to a child need no factor as long as each level's shares add up to
    // 1. With 0.25 leading to true and 0.5 to a node of share 0.5, the total is 0.5.
    const std::size_t first = firstBranch_[std::size_t(levelOf(n))];
    double total = 0;
    for (std::size_t c = 0; c < children(n).size(); ++c)
        total += branchShares_[first + c] * share(children(n)[c]);
    shareMemo_.emplace(n, total);
    return total;
}

const std::vector<int> &DecisionDiagram::dominators(int n)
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
        // A false child has no way to true, so it rules out no candidate.
        if (child == kFalse)
            continue;
        std::vector<int> through = dominators(child);
        // A true child adds nothing, which leaves its set and hence the intersection empty: that
        // way passes through no other node.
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
    // std::map keeps its elements in place, so the returned reference survives later insertions.
    return dominatorMemo_.emplace(n, std::move(common)).first->second;
}

int DecisionDiagram::withTrueAt(int root, int node)
{
    std::map<int, int> memo;
    return withTrueAt(root, node, memo);
}

int DecisionDiagram::withTrueAt(int n, int node, std::map<int, int> &memo)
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

int DecisionDiagram::reachable(int root) const
{
    std::vector<bool> seen(nodes_.size());
    std::vector<int> open{root};
    int count = 0;
    while (!open.empty()) {
        const int n = open.back();
        open.pop_back();
        // Constants are not counted, so a constant root gives 0; a shared node counts once.
        if (n == kFalse || n == kTrue || seen[std::size_t(n)])
            continue;
        seen[std::size_t(n)] = true;
        ++count;
        open.insert(open.end(), children(n).begin(), children(n).end());
    }
    return count;
}

int DecisionDiagram::without(int root, int level)
{
    std::map<int, int> memo;
    return without(root, level, memo);
}

int DecisionDiagram::without(int n, int level, std::map<int, int> &memo)
{
    // Levels only grow downwards, so nothing from here on tests the variable; this also catches
    // the constants.
    if (levelOf(n) > level)
        return n;
    const auto found = memo.find(n);
    if (found != memo.end())
        return found->second;
    // A copy: new nodes may move the node's own children.
    const std::vector<int> before = children(n);
    int id = kFalse;
    if (levelOf(n) == level) {
        // One value that makes the function true is enough, hence the OR of the children.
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

}  // namespace check
