/*
 * Builds true-or-false conditions on the parts of a date-time value, simplifies them while they
 * are put together, then either evaluates them on a value in memory or prints them as SQL text.
 * partIn and list do the simplifying, and the printing relies on it: the ranges of a part
 * condition are sorted, apart from each other, not empty and not the whole stored range.
 * withTimeOfDayFactored is a separate rewrite to be applied before printing. Each printing step
 * returns how loosely its text binds, and the level above sets parentheses by that.
 */
#include "check/date_time_condition.h"

#include <algorithm>
#include <utility>

namespace check {

namespace {

// An IN list longer than this reads worse than ranges and costs the engine
// one comparison per entry all the same.
constexpr qsizetype kMaxListedValues = 24;

const char *extractName(DateTimePart part)
{
    switch (part) {
    case DateTimePart::Year: return "year";
    case DateTimePart::Month: return "month";
    case DateTimePart::Day: return "day";
    case DateTimePart::Weekday: return "weekday";
    case DateTimePart::Hour: return "hour";
    case DateTimePart::Minute: return "minute";
    case DateTimePart::Second: return "second";
    case DateTimePart::Millisecond: return "millisecond";
    }
    return "";
}

// EXTRACT gives the second with its fraction (7.5005) and the millisecond
// with its tenth (500.5): whole values are compared as half-open ranges.
bool hasFraction(DateTimePart part)
{
    return part == DateTimePart::Second || part == DateTimePart::Millisecond;
}

// The column goes into the text as it stands, so the caller passes it already quoted where its
// name needs that.
QString extractOf(DateTimePart part, QStringView column)
{
    QString out = QStringLiteral("extract(") + QLatin1String(extractName(part)) + QStringLiteral(" from ");
    out += column;
    out += u')';
    return out;
}

// Sorted, within `within`, overlapping and touching ranges joined.
std::vector<PartRange> normalised(std::vector<PartRange> ranges, PartRange within)
{
    // Clamping comes first: it turns a range wholly outside into one with first above last, which
    // the next step drops. Hours 25 to 30 within 0 to 23 become 25 to 23 and vanish. Joining needs
    // the sorted order, since each range is compared with the last one kept only; the + 1 also
    // joins neighbours, so 5 to 7 and 8 to 9 give 5 to 9.
    std::vector<PartRange> out;
    for (PartRange &r : ranges) {
        r.first = std::max(r.first, within.first);
        r.last = std::min(r.last, within.last);
    }
    std::erase_if(ranges, [](const PartRange &r) { return r.first > r.last; });
    std::sort(ranges.begin(), ranges.end(), [](const PartRange &a, const PartRange &b) { return a.first < b.first; });
    for (const PartRange &r : ranges) {
        if (!out.empty() && r.first <= out.back().last + 1)
            out.back().last = std::max(out.back().last, r.last);
        else
            out.push_back(r);
    }
    return out;
}

// Both lists must be sorted and free of overlaps. The range that ends first can meet nothing
// further in the other list, so that side moves on; 0 to 10 and 5 to 20 yield 5 to 10, then the
// first list advances.
std::vector<PartRange> intersection(const std::vector<PartRange> &a, const std::vector<PartRange> &b)
{
    std::vector<PartRange> out;
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const int first = std::max(a[i].first, b[j].first);
        const int last = std::min(a[i].last, b[j].last);
        if (first <= last)
            out.push_back({first, last});
        (a[i].last < b[j].last ? i : j)++;
    }
    return out;
}

// Needs sorted, separate ranges inside within, as normalised leaves them. next is the lowest value
// not yet accounted for: with 0 to 5 and 8 to 23 in 0 to 23 it goes from 0 to 6, where the gap 6
// to 7 is written, and ends at 24, so nothing follows.
std::vector<PartRange> complement(const std::vector<PartRange> &ranges, PartRange within)
{
    std::vector<PartRange> out;
    int next = within.first;
    for (const PartRange &r : ranges) {
        if (r.first > next)
            out.push_back({next, r.first - 1});
        next = r.last + 1;
    }
    if (next <= within.last)
        out.push_back({next, within.last});
    return out;
}

qsizetype valueCount(const std::vector<PartRange> &ranges)
{
    qsizetype count = 0;
    for (const PartRange &r : ranges)
        count += qsizetype(r.last) - r.first + 1;
    return count;
}

QString valueList(const std::vector<PartRange> &ranges)
{
    QString out = QStringLiteral("(");
    for (const PartRange &r : ranges)
        for (int v = r.first; v <= r.last; ++v) {
            // Anything beyond the opening parenthesis means that a value has been written already.
            if (out.size() > 1)
                out += QStringLiteral(", ");
            out += QString::number(v);
        }
    return out + u')';
}

}  // namespace

DateTimeCondition DateTimeCondition::constant(bool value)
{
    DateTimeCondition c;
    c.kind_ = value ? Kind::True : Kind::False;
    return c;
}

DateTimeCondition DateTimeCondition::partIn(DateTimePart part, std::vector<PartRange> ranges)
{
    // Values that cannot be stored do not count, so ranges left empty can never hold and ranges
    // covering everything stored always do. Both become constants here, which lets list drop them
    // or end early.
    const PartRange stored = storedRange(part);
    ranges = normalised(std::move(ranges), stored);
    if (ranges.empty())
        return constant(false);
    if (ranges.size() == 1 && ranges.front() == stored)
        return constant(true);
    DateTimeCondition c;
    c.kind_ = Kind::PartIn;
    c.part_ = part;
    c.ranges_ = std::move(ranges);
    return c;
}

DateTimeCondition DateTimeCondition::partBetween(DateTimePart part, int first, int last)
{
    return partIn(part, {PartRange{first, last}});
}

DateTimeCondition DateTimeCondition::hasTimeOfDay()
{
    DateTimeCondition c;
    c.kind_ = Kind::HasTimeOfDay;
    return c;
}

DateTimeCondition DateTimeCondition::allOf(std::vector<DateTimeCondition> terms)
{
    return list(Kind::AllOf, std::move(terms));
}

DateTimeCondition DateTimeCondition::anyOf(std::vector<DateTimeCondition> terms)
{
    return list(Kind::AnyOf, std::move(terms));
}

DateTimeCondition DateTimeCondition::list(Kind kind, std::vector<DateTimeCondition> terms)
{
    // The neutral constant changes nothing in the list, the absorbing one decides it alone: True
    // and False for an AND, the other way round for an OR.
    const bool all = kind == Kind::AllOf;
    const Kind neutral = all ? Kind::True : Kind::False;
    const Kind absorbing = all ? Kind::False : Kind::True;

    // One level of unfolding is enough, because a nested list of the same kind was itself built
    // here and holds no further list of that kind.
    std::vector<DateTimeCondition> flat;
    for (DateTimeCondition &term : terms) {
        if (term.kind_ == kind) {
            for (DateTimeCondition &inner : term.terms_)
                flat.push_back(std::move(inner));
        } else {
            flat.push_back(std::move(term));
        }
    }

    std::vector<DateTimeCondition> kept;
    for (DateTimeCondition &term : flat) {
        if (term.kind_ == neutral)
            continue;
        if (term.kind_ == absorbing)
            return term;
        if (term.kind_ == Kind::PartIn) {
            // One condition per part: the ranges of all of them meet, of any of them join.
            auto same = std::find_if(kept.begin(), kept.end(), [&](const DateTimeCondition &k) {
                return k.kind_ == Kind::PartIn && k.part_ == term.part_;
            });
            if (same != kept.end()) {
                // An AND of hours 0 to 11 and 6 to 23 becomes 6 to 11; an OR of the two covers the
                // whole day, so partIn returns True and the OR is decided. The joined ranges may
                // overlap and be out of order here, as partIn normalises them again. The merged
                // condition takes the place of the earlier one, so the order of the terms is kept.
                std::vector<PartRange> ranges = same->ranges_;
                if (all)
                    ranges = intersection(ranges, term.ranges_);
                else
                    ranges.insert(ranges.end(), term.ranges_.begin(), term.ranges_.end());
                DateTimeCondition merged = partIn(term.part_, std::move(ranges));
                if (merged.kind_ == absorbing)
                    return merged;
                if (merged.kind_ == neutral)
                    kept.erase(same);
                else
                    *same = std::move(merged);
                continue;
            }
        }
        if (std::find(kept.begin(), kept.end(), term) == kept.end())
            kept.push_back(std::move(term));
    }
    // With no term left, an AND is true and an OR is false; this is also the result for an empty
    // list.
    if (kept.empty())
        return constant(all);
    // A single term stands for itself, so a list kept as AllOf or AnyOf has at least two terms.
    if (kept.size() == 1)
        return std::move(kept.front());
    DateTimeCondition c;
    c.kind_ = kind;
    c.terms_ = std::move(kept);
    return c;
}

bool DateTimeCondition::holdsFor(const db::DateTimeValue &value) const
{
    switch (kind_) {
    case Kind::False: return false;
    case Kind::True: return true;
    case Kind::PartIn: {
        const int v = partValue(value, part_);
        return std::any_of(ranges_.begin(), ranges_.end(), [v](const PartRange &r) { return r.contains(v); });
    }
    case Kind::HasTimeOfDay: return value.hasTimeOfDay();
    case Kind::AllOf:
        return std::all_of(terms_.begin(), terms_.end(), [&](const DateTimeCondition &t) { return t.holdsFor(value); });
    case Kind::AnyOf:
        return std::any_of(terms_.begin(), terms_.end(), [&](const DateTimeCondition &t) { return t.holdsFor(value); });
    }
    return false;
}

int DateTimeCondition::comparisons(QStringView sql)
{
    // Counts the extracts written, not what the engine does with them: an IN list of five values
    // counts as one here, but as five when appendPartInSql weighs it. The constant conditions
    // count as none.
    return int(sql.count(QStringLiteral("extract(")));
}

DateTimeCondition DateTimeCondition::withTimeOfDayFactored() const
{
    if (kind_ != Kind::AllOf && kind_ != Kind::AnyOf)
        return *this;
    // Inner terms are rewritten first, and the factories then simplify the result again.
    std::vector<DateTimeCondition> terms;
    for (const DateTimeCondition &term : terms_)
        terms.push_back(term.withTimeOfDayFactored());
    if (kind_ == Kind::AllOf)
        return allOf(std::move(terms));

    // "hour = 0 and (minute > 0 or second >= 1)" is "hour = 0" with a time
    // of day, and an hour above 0 has one anyway: "hour in R or (hour = 0
    // and (minute > 0 or second >= 1))" is "hour in R + {0} with a time of
    // day", where the cheap test on the hour comes first.
    const DateTimeCondition minuteOrSecond =
        anyOf({partBetween(DateTimePart::Minute, 1, 59), partBetween(DateTimePart::Second, 1, 59)});
    // The match goes by position: the hour has to be the first term and the minute-or-second test
    // the second. The same condition in another order is not recognised and stays as it is, which
    // is still correct.
    const auto atMidnightHour = std::find_if(terms.begin(), terms.end(), [&](const DateTimeCondition &t) {
        return t.kind_ == Kind::AllOf && t.terms_.size() == 2 && t.terms_[0] == partBetween(DateTimePart::Hour, 0, 0) &&
               t.terms_[1] == minuteOrSecond;
    });
    const auto otherHours = std::find_if(terms.begin(), terms.end(), [](const DateTimeCondition &t) {
        // Hours that include 0 already accept midnight itself; adding the time-of-day test to them
        // would lose 00:00:00.
        return t.kind_ == Kind::PartIn && t.part_ == DateTimePart::Hour && !t.holdsForHour(0);
    });
    // Without other hours beside it, the time of day would add a comparison.
    if (atMidnightHour == terms.end() || otherHours == terms.end())
        return anyOf(std::move(terms));
    // For hours 8 to 17 this gives 0 and 8 to 17, with a time of day: 00:00:00 fails, 00:00:05 and
    // 09:00:00 pass. If the other hours are all those above 0, partIn returns True, allOf drops it
    // and only the time-of-day test remains.
    std::vector<PartRange> hours{PartRange{0, 0}};
    hours.insert(hours.end(), otherHours->ranges_.begin(), otherHours->ranges_.end());
    std::vector<DateTimeCondition> rest;
    for (auto it = terms.begin(); it != terms.end(); ++it)
        if (it != atMidnightHour && it != otherHours)
            rest.push_back(std::move(*it));
    rest.push_back(allOf({partIn(DateTimePart::Hour, std::move(hours)), hasTimeOfDay()}));
    return anyOf(std::move(rest));
}

bool DateTimeCondition::holdsForHour(int hour) const
{
    // Looks at the ranges without checking which part they belong to, so the caller makes sure
    // first that this is a condition on the hour.
    return std::any_of(ranges_.begin(), ranges_.end(), [&](const PartRange &r) { return r.contains(hour); });
}

// The outermost text gets no parentheses and its binding is dropped here. A caller that joins it
// to other conditions has to wrap it, since it may be a bare OR.
QString DateTimeCondition::sql(QStringView column) const
{
    QString out;
    appendSql(out, column);
    return out;
}

DateTimeCondition::Binding DateTimeCondition::appendSql(QString &out, QStringView column) const
{
    switch (kind_) {
    case Kind::False: out += QStringLiteral("1 = 0"); return Binding::Atom;
    case Kind::True: out += QStringLiteral("1 = 1"); return Binding::Atom;
    case Kind::HasTimeOfDay:
        // Three comparisons, the first of which usually decides. (Seconds
        // since a midnight, DATEDIFF modulo a day, would be one comparison,
        // but it costs the engine more than these three.)
        out += extractOf(DateTimePart::Hour, column) + QStringLiteral(" > 0 or ") +
               extractOf(DateTimePart::Minute, column) + QStringLiteral(" > 0 or ") +
               extractOf(DateTimePart::Second, column) + QStringLiteral(" >= 1");
        // The second is tested with >= 1 because it comes with its fraction: 0.5 would pass > 0.
        // Reporting Or makes an enclosing AND put the three comparisons in parentheses.
        return Binding::Or;
    case Kind::AllOf:
    case Kind::AnyOf: return appendTermsSql(out, column);
    case Kind::PartIn: break;
    }
    return appendPartInSql(out, column);
}

DateTimeCondition::Binding DateTimeCondition::appendTermsSql(QString &out, QStringView column) const
{
    const bool all = kind_ == Kind::AllOf;
    // An AND inside an OR needs no parentheses, but reads better with them.
    const Binding wrapped = all ? Binding::Or : Binding::And;
    bool first = true;
    for (const DateTimeCondition &term : terms_) {
        if (!first)
            out += all ? QStringLiteral(" and ") : QStringLiteral(" or ");
        first = false;
        // Printed on its own first, because whether it needs parentheses is known only from the
        // binding that comes back. Inside an AND they are required: without them the OR would fall
        // apart, as AND binds tighter.
        QString text;
        if (term.appendSql(text, column) == wrapped)
            out += u'(' + text + u')';
        else
            out += text;
    }
    return all ? Binding::And : Binding::Or;
}

// Each range alone; a range that reaches an end of the stored values needs
// one comparison, not two.
DateTimeCondition::PrintedSql DateTimeCondition::rangesSql(const QString &x) const
{
    // A range here reaches at most one end of the stored values, since partIn has turned the whole
    // range into a constant; that is why one bound is enough in the branches for the ends.
    const PartRange stored = storedRange(part_);
    const bool fraction = hasFraction(part_);
    PrintedSql printed{{}, 0, ranges_.size() > 1 ? Binding::Or : Binding::Atom};
    QString &pieces = printed.text;
    for (const PartRange &r : ranges_) {
        if (!pieces.isEmpty())
            pieces += QStringLiteral(" or ");
        ++printed.comparisons;
        const QString below = QStringLiteral(" < ") + QString::number(qint64(r.last) + 1);
        // A part with a fraction cannot be compared for equality: 7.5005 belongs to second 7 but
        // is not equal to 7. It takes the range >= 7 and < 8 instead, at two comparisons.
        if (!fraction && r.first == r.last) {
            pieces += x + QStringLiteral(" = ") + QString::number(r.first);
        } else if (r.first == stored.first) {
            pieces += x + below;
        } else if (fraction && r.last == stored.last) {
            // Written as >= first, since > first - 1 would let the fractions of the value before
            // in: 6.5 for a range starting at 7.
            pieces += x + QStringLiteral(" >= ") + QString::number(r.first);
        } else if (r.last == stored.last) {
            pieces += x + QStringLiteral(" > ") + QString::number(qint64(r.first) - 1);
        } else if (fraction) {
            const QString both =
                x + QStringLiteral(" >= ") + QString::number(r.first) + QStringLiteral(" and ") + x + below;
            ++printed.comparisons;
            if (ranges_.size() > 1)
                pieces += u'(' + both + u')';
            else {
                // A lone pair is left bare and reports And; beside other ranges the pair is
                // wrapped and the whole stays an Or.
                pieces += both;
                printed.binding = Binding::And;
            }
        } else {
            pieces += x + QStringLiteral(" between ") + QString::number(r.first) + QStringLiteral(" and ") +
                      QString::number(r.last);
        }
    }
    return printed;
}

// Of the forms that say the same, the one with the fewest comparisons, each
// of which takes the value apart again: Firebird 3 turns an IN list into one
// comparison per entry. Then the shortest.
DateTimeCondition::Binding DateTimeCondition::appendPartInSql(QString &out, QStringView column) const
{
    const QString x = extractOf(part_, column);
    PrintedSql best = rangesSql(x);
    // The other forms, built only when they cost no more than the best so far.
    auto consider = [&](qsizetype cost, const auto &build) {
        // A dearer form is never built; at equal cost the shorter text wins. Months 1 and 3 cost
        // two either way, so "in (1, 3)" replaces the two equalities, while for 5 to 6 the list
        // costs two against one for BETWEEN and is passed over.
        if (cost > best.comparisons)
            return;
        QString text = build();
        if (cost < best.comparisons || text.size() < best.text.size())
            best = {std::move(text), cost, Binding::Atom};
    };
    // Lists, <> and NOT BETWEEN name whole values, which fails for parts with a fraction: 9.5
    // would count as outside 6 to 9.
    if (!hasFraction(part_)) {
        const qsizetype count = valueCount(ranges_);
        if (count >= 2 && count <= kMaxListedValues)
            consider(count, [&] { return x + QStringLiteral(" in ") + valueList(ranges_); });
        // What is left out can be cheaper to say: all hours but 6 are "< 6 or > 6" as ranges, two
        // comparisons, and "<> 6" as one. A single gap such as 6 to 9 likewise becomes one NOT
        // BETWEEN.
        const std::vector<PartRange> rest = complement(ranges_, storedRange(part_));
        if (rest.size() == 1 && rest.front().first == rest.front().last)
            consider(1, [&] { return x + QStringLiteral(" <> ") + QString::number(rest.front().first); });
        else if (rest.size() == 1)
            consider(1, [&] {
                return x + QStringLiteral(" not between ") + QString::number(rest.front().first) +
                       QStringLiteral(" and ") + QString::number(rest.front().last);
            });
        const qsizetype restCount = valueCount(rest);
        if (restCount >= 2 && restCount <= kMaxListedValues)
            consider(restCount, [&] { return x + QStringLiteral(" not in ") + valueList(rest); });
    }
    out += best.text;
    return best.binding;
}

}  // namespace check
