#pragma once

#include "check/date_time_condition.h"
#include "db/date_time_value.h"
#include "platform/format_settings.h"

#include <QString>
#include <QStringView>

namespace check {

// A condition the engine can test on a date-time column so that it hands out
// only the rows whose value may be a finding: the engine walks records far
// faster than it hands them out. Compiled from the regional formats; it may
// let values through that are no finding, but never holds one back.
//
// A value's text length is the short date's length, plus one and the long
// time's length when the value has a time of day; each format's length is a
// sum of one term per part of the value. The compiler groups each part's
// values by the terms they give, keeps the combinations whose total is a
// finding (FindingDiagram), and searches for the cheapest way to print them
// as comparisons on EXTRACT (cheapestCondition()); where no condition costs
// less than reading every row, it answers Always. docs/prefilter.md tells
// the whole rule and its cost model.
//
// Only the values the engine stores count: years 1 to 9999, times below a
// day. The engine cannot hold any other, so the condition says nothing about
// them (a year of five digits is a finding under "yyyy-MM-dd", but no row
// holds one); admits() lets them all through, so that the program, which
// decodes any stored day count, stays right for them too.
class FindingCondition {
public:
    enum class Kind {
        Never,      // no value the engine can store is a finding: nothing to read
        Always,     // nothing to filter, or no condition that costs less than reading every row
        Condition,  // only values for which condition() holds may be findings
    };

    // Always, until compiled.
    FindingCondition() = default;

    static FindingCondition compile(const platform::FormatSettings &settings);

    Kind kind() const { return kind_; }
    // False for Never, True for Always.
    const DateTimeCondition &condition() const { return condition_; }

    // Whether the value may be a finding: true for every value whose text
    // length is a finding. Values the engine cannot store (years outside 1
    // to 9999, times of a day or more) are outside what the condition was
    // compiled for and are always admitted.
    bool admits(const db::DateTimeValue &value) const;

    // condition() in SQL on the column, for Condition.
    QString sql(QStringView column) const { return condition_.sql(column); }

    // sql() gives at most kMaxSqlLength characters for a column name of up to
    // kLongestColumnName characters (the longest identifier of Firebird 3).
    // Beyond it the compiler drops parts from the condition, which only lets
    // more rows through, and at worst answers Always. The bound is where a
    // condition's comparisons come near the cost of handing a row out, so
    // that filtering saves little (docs/prefilter.md); within it the
    // compiler still weighs comparisons against rows let through.
    static constexpr int kMaxSqlLength = 800;
    static constexpr int kLongestColumnName = 31;

private:
    Kind kind_ = Kind::Always;
    DateTimeCondition condition_;
};

}  // namespace check
