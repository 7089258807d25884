#pragma once

#include "db/date_time_value.h"
#include "platform/format_settings.h"

#include <QString>

#include <vector>

namespace check {

// A date or time format compiled once into tokens, so that a value's text
// length can be worked out without building the text: the scan measures
// every date-time value of the database and builds the text only for the
// few it reports.
class DateTimeFormat {
public:
    DateTimeFormat() = default;
    DateTimeFormat(const QString &format, const platform::FormatSettings &settings);

    int length(const db::DateTimeValue &value) const;
    void appendTo(QString &out, const db::DateTimeValue &value) const;
    QString text(const db::DateTimeValue &value) const;

private:
    enum class Kind {
        Literal,       // text: fixed characters
        Year2,         // last two digits
        Year,          // at least `digits` digits (4)
        Number,        // a value part with at least `digits` digits
        MonthName,     // short or long, by `names`
        DayName,
        AmPm,          // one of two texts
        Millisecond,   // at least `digits` digits
    };
    enum class Part { Month, Day, Hour24, Hour12, Minute, Second };

    struct Token {
        Kind kind = Kind::Literal;
        Part part = Part::Month;
        int digits = 1;
        int literal = -1;  // index into texts_ for Literal
        int names = -1;    // first index into texts_ of a name table or the AM/PM pair
    };

    void compile(const QString &format, const platform::FormatSettings &settings, int depth);
    int addText(const QString &text);
    void addLiteral(const QString &text);
    static int partValue(Part part, const db::DateTimeValue &value);

    std::vector<Token> tokens_;
    std::vector<QString> texts_;
    std::vector<int> textLengths_;
};

}  // namespace check
