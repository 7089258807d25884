#pragma once

#include <map>
#include <utility>
#include <vector>

namespace check {

// A reduced ordered decision diagram over variables of a few values each:
// one level per variable, in a fixed order, each node branching on its
// level's values to nodes further down or to the two constants. Nodes are
// shared, so an equal function is one node, and a node whose branches all
// lead to the same node is that node: a variable that makes no difference
// there drops out. Each branch of a level carries a share (the part of all
// values that take it), so that the diagram tells for what share of all
// values a node holds.
//
// Nodes are numbers handed out in the order they are made; the two
// constants come first. A node's number stays valid for the diagram's
// life, but a reference to its children may not outlive making a node.
class DecisionDiagram {
public:
    static constexpr int kFalse = 0;
    static constexpr int kTrue = 1;

    // The number of branches of each level, top first, and the share of
    // each branch, level after level.
    DecisionDiagram(std::vector<int> branchCounts, std::vector<double> branchShares);

    int levelCount() const { return int(branchCounts_.size()); }
    int branchCount(int level) const { return branchCounts_[std::size_t(level)]; }
    // levelCount() for the constants, which lie below every level.
    int levelOf(int node) const { return nodes_[std::size_t(node)].level; }
    const std::vector<int> &children(int node) const { return nodes_[std::size_t(node)].children; }

    // The node of the level with these children, one per branch, each of a
    // lower level; an existing node where there is one.
    int node(int level, std::vector<int> children);

    // The node that holds where a or b does.
    int anyOf(int a, int b);

    // The share of values for which the node holds, going by the branches' shares.
    double share(int n);

    // The nodes other than n and true that every way from n to true passes
    // through, in ascending order: n is the AND of any of them and of n with
    // that node taken as true.
    const std::vector<int> &dominators(int n);

    // The root's function with `node` taken as true wherever it is reached.
    int withTrueAt(int root, int node);

    // How many nodes lie below the root, itself included: the size of what it stands for, roughly.
    int reachable(int root) const;

    // The root's function with the level's variable no longer tested: true
    // wherever some value of the variable would make it true.
    int without(int root, int level);

private:
    int withTrueAt(int n, int node, std::map<int, int> &memo);
    int without(int n, int level, std::map<int, int> &memo);

    struct Node {
        int level;
        std::vector<int> children;
    };
    std::vector<int> branchCounts_;
    std::vector<double> branchShares_;
    std::vector<std::size_t> firstBranch_;  // of each level, in branchShares_
    std::vector<Node> nodes_;
    std::map<std::pair<int, std::vector<int>>, int> unique_;
    std::map<std::pair<int, int>, int> anyMemo_;
    std::map<int, double> shareMemo_;
    std::map<int, std::vector<int>> dominatorMemo_;
};

}  // namespace check
