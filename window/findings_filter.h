#pragma once

#include <QString>

#include <vector>

namespace window {

class FindingsModel;

// Whether a finding's table, key names and values, column or text contain
// a text, case ignored. Made once per filter text, with the answers for
// every table and column there is then worked out at once; tables and
// columns that come later are looked at row by row.
class FindingsFilter {
public:
    // Takes every row.
    FindingsFilter() = default;
    FindingsFilter(const FindingsModel &findings, const QString &needle);

    bool accepts(int row) const;

private:
    const FindingsModel *findings_ = nullptr;
    QString needle_;  // case folded
    std::vector<char> tableMatches_;
    std::vector<char> columnMatches_;
};

}  // namespace window
