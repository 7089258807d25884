#pragma once

#include "check/date_time_part.h"
#include "db/date_time_value.h"
#include "platform/format_settings.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace check {

// One token of a date or time format as the user wrote it, and what it
// writes: a run of one pattern letter (either case), an AM/PM mark, or fixed
// text. Each token writes at most one part of the value, in one of a few
// ways; this is the vocabulary in which the format engine compiles a format
// and in which whatever explains a format token by token reads it.
struct FormatToken {
    enum class Kind {
        Text,           // fixed text: quoted text, the separators "/" and ":", any other character
        Number,         // the part with at least `digits` digits: yyy..., e, M, MM, d, dd, h, n, m after h, s, z
        LastTwoDigits,  // the year's last two digits: y, yy
        TwelveHour,     // the hour from 1 to 12 with at least `digits` digits: h where the format has an AM/PM mark
        ShortName,      // the month's or the weekday's short name: MMM, ddd
        LongName,       // the long name: MMMM, dddd and longer
        AmPm,           // by the hour: "ampm" (the settings' texts), "am/pm" and "a/p" (the mark's own letters)
        Era,            // g: the era's name, which is nothing, as the settings name no eras
        DateTime,       // c: the short date, a blank and the long time
        Time,           // t: the short time; tt: the long time
    };
    Kind kind = Kind::Text;
    // The part the token writes, where writesPart().
    DateTimePart part = DateTimePart::Year;
    // The fewest digits of a Number or TwelveHour (2 for LastTwoDigits).
    int digits = 0;
    // The token as the format has it: "yyyy", "h", "am/pm", "'kl.' ".
    QString source;
    // What Text writes: quoted text without its quotes, the separators as
    // the settings give them. Neighbouring fixed text is one token.
    QString text;

    // Whether the token writes a part of the value: all but fixed text,
    // eras, and "c" and "t", which stand for whole formats.
    bool writesPart() const;
};

// The tokens of a format, in order.
std::vector<FormatToken> formatTokens(const QString &format, const platform::FormatSettings &settings);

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

    // The characters that one of formatTokens() of the format the object
    // was made with writes for a value ("c" and "t" with the formats they
    // stand for); together the value's length.
    int formatTokenLength(std::size_t formatToken, const db::DateTimeValue &value) const;

    // Whether any token reads the date (year, month, day, weekday) or the
    // time of day (hour, minute, second, millisecond, AM/PM).
    bool readsDate() const { return readsDate_; }
    bool readsTime() const { return readsTime_; }

    // The length as one term per part of the value: fixedLength() for the
    // literals and two-digit years, plus partLength(part, that part of the
    // value) for each part. Every token reads one part at most (the AM/PM
    // mark and the 12-hour clock read the hour), which is what lets a
    // condition on the parts stand for a condition on the length. The part's
    // value must lie in its storedRange(), except for the year and the hour.
    int fixedLength() const;
    int partLength(DateTimePart part, int valueOfPart) const;
    // partLength() for each value of the range, in one pass over the tokens.
    std::vector<int> partLengths(DateTimePart part, PartRange values) const;

    // Whether the length is the same for every date from 1000-01-01 to
    // 9999-12-31: no names, no time, months and days with two digits at least.
    bool sameLengthForFourDigitYears() const { return sameLengthForFourDigitYears_; }

    // The length at a stored time of day (ten-thousandths of a second since
    // midnight, below one day) of a format that reads no date: a sum of
    // table entries made once, since the scan measures millions of values.
    int timeLength(std::uint32_t storedTime) const
    {
        const std::uint32_t seconds = storedTime / 10000;
        return timeTables_[kHourAt + seconds / 3600] + timeTables_[kMinuteAt + seconds / 60 % 60] +
               timeTables_[kSecondAt + seconds % 60] +
               (millisecondTokens_ ? millisecondLength(storedTime % 10000 / 10) : 0);
    }

private:
    // A token as compiled: the kinds that write something, with the names and
    // the fixed text they write among texts_. "c" and "t" stand as the
    // tokens of the formats they name.
    struct Token {
        FormatToken::Kind kind = FormatToken::Kind::Text;
        DateTimePart part = DateTimePart::Year;
        int digits = 1;
        int text = -1;  // Text: its index into texts_; the names and AmPm: the first of their table
    };

    void compileToken(const FormatToken &formatToken, const platform::FormatSettings &settings, int depth);
    bool nestedFormatsLeft(int depth) const;
    void compileNested(const QString &format, const platform::FormatSettings &settings, int depth);
    void noteWhatTokensRead();
    void buildTimeTables();
    int millisecondLength(std::uint32_t millisecond) const;
    int addText(const QString &text);
    void addLiteral(const QString &text);
    // Whether the token's length depends on its part of the value; fixed
    // text and two-digit years have one length whatever the value.
    static bool lengthVaries(const Token &token);
    // What a token writes for a value: one of texts_, or a number with at
    // least `digits` digits. The one place that reads a token's kind for a
    // value; the length, the part terms and the text all go through it.
    struct Piece {
        int text = -1;
        int number = 0;
        int digits = 0;
    };
    Piece piece(const Token &token, const db::DateTimeValue &value) const;
    int tokenLength(const Token &token, const db::DateTimeValue &value) const;

    std::vector<Token> tokens_;
    // Where the tokens of each format token end in tokens_, one past the last.
    std::vector<std::size_t> formatTokenEnds_;
    // Literals merge only within one format token, so that each token's
    // share of the text stays its own.
    std::size_t literalsMergeFrom_ = 0;
    std::vector<QString> texts_;
    std::vector<int> textLengths_;
    // Characters of the formats that "c" and "t" stand for still to be
    // compiled. A format naming "c" over and over, inside formats that do the
    // same, would otherwise cost time and memory with the cube of its length;
    // regional settings are no input the tool controls.
    qsizetype nestedCharactersLeft_ = 10000;

    bool readsDate_ = false;
    bool readsTime_ = false;
    bool millisecondTokens_ = false;
    bool sameLengthForFourDigitYears_ = false;
    // Length by hour (with the literals), by minute and by second, one after the other.
    static constexpr int kHourAt = 0;
    static constexpr int kMinuteAt = 24;
    static constexpr int kSecondAt = 84;
    std::array<int, 144> timeTables_{};
};

}  // namespace check
