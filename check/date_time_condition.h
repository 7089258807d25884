#pragma once

#include "check/date_time_part.h"
#include "db/date_time_value.h"

#include <QString>
#include <QStringView>

#include <vector>

namespace check {

// A condition on the parts of one date-time value, which the engine can
// evaluate (as SQL in dialect 1) and the program as well (on a value taken
// apart), with the same answer for every value the engine stores.
//
// The conditions are built normalised: constants fold away, nested lists of
// one kind flatten, conditions on one part within a list merge, ranges are
// kept sorted, disjoint and within the part's storedRange(). So two
// conditions that compare equal print the same SQL.
class DateTimeCondition {
public:
    enum class Kind {
        False,
        True,
        PartIn,        // the part's value lies in one of the ranges
        HasTimeOfDay,  // hour, minute or second is not zero; milliseconds alone are no time of day
        AllOf,         // every one of the terms
        AnyOf,         // at least one of the terms
    };

    // The constant true.
    DateTimeCondition() = default;

    static DateTimeCondition constant(bool value);
    static DateTimeCondition partIn(DateTimePart part, std::vector<PartRange> ranges);
    static DateTimeCondition partBetween(DateTimePart part, int first, int last);
    static DateTimeCondition hasTimeOfDay();
    static DateTimeCondition allOf(std::vector<DateTimeCondition> terms);
    static DateTimeCondition anyOf(std::vector<DateTimeCondition> terms);

    Kind kind() const { return kind_; }
    bool isConstant() const { return kind_ == Kind::False || kind_ == Kind::True; }

    // For a value the engine stores (isStorableValue()); others it may judge
    // either way, since the SQL it prints leaves the ends of a part's stored
    // range open ("> 999" for the years 1000 to 9999).
    bool holdsFor(const db::DateTimeValue &value) const;

    // The condition in Firebird SQL of dialect 1 on a TIMESTAMP column
    // (DATE in dialect 1) named by a plain upper-case identifier, made of
    // EXTRACT(... FROM column) comparisons. NULL makes no comparison true.
    QString sql(QStringView column) const;

    // The comparisons in printed SQL, each of which takes a value apart again.
    static int comparisons(QStringView sql);

    // The same condition with "hour = 0 and (minute > 0 or second >= 1)"
    // and the hours above it taken together as hours with a time of day:
    // "hour < 10 and (hour > 0 or ...)" costs the engine fewer comparisons
    // per row, since the test on the hour alone turns most values away.
    DateTimeCondition withTimeOfDayFactored() const;

    friend bool operator==(const DateTimeCondition &, const DateTimeCondition &) = default;

private:
    bool holdsForHour(int hour) const;
    enum class Binding { Atom, And, Or };  // how loosely the printed text holds together
    Binding appendSql(QString &out, QStringView column) const;
    Binding appendTermsSql(QString &out, QStringView column) const;
    Binding appendPartInSql(QString &out, QStringView column) const;
    // One form of a PartIn condition on x, the part's EXTRACT.
    struct PrintedSql {
        QString text;
        qsizetype comparisons = 0;
        Binding binding = Binding::Atom;
    };
    PrintedSql rangesSql(const QString &x) const;
    static DateTimeCondition list(Kind kind, std::vector<DateTimeCondition> terms);

    Kind kind_ = Kind::True;
    DateTimePart part_ = DateTimePart::Year;
    std::vector<PartRange> ranges_;
    std::vector<DateTimeCondition> terms_;
};

}  // namespace check
