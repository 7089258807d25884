#pragma once

#include "window/findings_model.h"

#include <array>
#include <vector>

namespace window {

// The order of the findings by a column of the table, as a sort asks for
// it: numbers as numbers, before texts; texts without regard to case. Ranks
// worked out once per column make a sort of a million rows a comparison of
// numbers; rows appended after them are compared directly.
class FindingsOrder {
public:
    explicit FindingsOrder(const FindingsModel &findings) : findings_(findings) {}

    // Works out the ranks of the column for the rows there are now; a sort
    // asks for them before it begins.
    void prepare(int column);
    bool lessThan(int left, int right, int column) const;
    // The rows the ranks were made for are gone (the model was cleared).
    void clear();

private:
    int compare(int left, int right, int column) const;
    std::vector<quint32> findingRanks() const;

    const FindingsModel &findings_;
    // By column, for the rows there were when they were made.
    std::array<std::vector<quint32>, FindingsModel::ColumnCount> ranks_;
};

}  // namespace window
