#include "check/date_time_format.h"

namespace check {

namespace {

// Shorter formats stand inside "c", "t" and "tt"; a format that names itself
// is expanded this deep and no deeper.
constexpr int kMaxNesting = 2;

int digitCount(unsigned value)
{
    int count = 1;
    while (value >= 10) {
        value /= 10;
        ++count;
    }
    return count;
}

void appendNumber(QString &out, int value, int minDigits)
{
    const bool negative = value < 0;
    const unsigned magnitude = negative ? 0u - unsigned(value) : unsigned(value);
    char16_t digits[12];
    int count = 0;
    unsigned rest = magnitude;
    do {
        digits[count++] = char16_t(u'0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    if (negative)
        out += u'-';
    for (int i = count; i < minDigits; ++i)
        out += u'0';
    while (count > 0)
        out += QChar(digits[--count]);
}

int numberLength(int value, int minDigits)
{
    const bool negative = value < 0;
    const int count = digitCount(negative ? 0u - unsigned(value) : unsigned(value));
    return (negative ? 1 : 0) + std::max(count, minDigits);
}

// The short time format the settings imply: the long one without its seconds.
QString shortTimeFormat(const platform::FormatSettings &settings)
{
    QString format = settings.longTimeFormat;
    format.replace(QStringLiteral(":ss"), QString(), Qt::CaseInsensitive);
    return format;
}

// Whether the format has the word at that place, letters of either case.
bool formatMatchesAt(const QString &format, qsizetype at, QStringView word)
{
    return QStringView(format).mid(at, word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

// The length of the AM/PM mark at that place, 0 where none stands there.
qsizetype amPmMarkAt(const QString &format, qsizetype at)
{
    if (formatMatchesAt(format, at, u"ampm"))
        return 4;
    if (formatMatchesAt(format, at, u"am/pm"))
        return 5;
    if (formatMatchesAt(format, at, u"a/p"))
        return 3;
    return 0;
}

// Whether the format holds an AM/PM mark outside quoted text: then hours
// are on the 12-hour clock. Looked for at every character, inside runs of
// letters too.
bool hasAmPmMark(const QString &format)
{
    QChar quote;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (amPmMarkAt(format, i) > 0) {
            return true;
        }
    }
    return false;
}

// Reads a format's tokens one at a time, so that the compiler keeps none
// of them: a format may name "c" thousands of times.
class FormatReader {
public:
    FormatReader(const QString &format, const platform::FormatSettings &settings)
        : format_(format), settings_(settings), twelveHour_(hasAmPmMark(format))
    {
    }

    // The next token, false at the end. The token's texts keep their room
    // from one token to the next.
    bool next(FormatToken &token);

private:
    FormatToken::Kind letterKind(QChar upper, qsizetype run) const;

    const QString &format_;
    const platform::FormatSettings &settings_;
    const bool twelveHour_;
    QChar lastLetter_;  // upper-cased letter of the last letter token
    qsizetype at_ = 0;
};

FormatToken::Kind FormatReader::letterKind(QChar upper, qsizetype run) const
{
    using Kind = FormatToken::Kind;
    switch (upper.unicode()) {
    case u'Y': return Kind::Year;
    case u'M': return run <= 2 && lastLetter_ == u'H' ? Kind::Minute : Kind::Month;
    case u'D': return Kind::Day;
    case u'H': return twelveHour_ ? Kind::Hour12 : Kind::Hour;
    case u'N': return Kind::Minute;
    case u'S': return Kind::Second;
    case u'Z': return Kind::Millisecond;
    case u'E': return Kind::EraYear;
    case u'G': return Kind::Era;
    case u'C': return Kind::DateTime;
    case u'T': return Kind::Time;
    default: return Kind::FixedText;
    }
}

bool FormatReader::next(FormatToken &token)
{
    using Kind = FormatToken::Kind;
    const QStringView format(format_);
    token.kind = Kind::FixedText;
    token.source.resize(0);
    token.text.resize(0);
    bool fixedText = false;
    while (at_ < format.size()) {
        const QChar c = format.at(at_);
        if (c == u'\'' || c == u'"') {
            const qsizetype end = format.indexOf(c, at_ + 1);
            const qsizetype stop = end < 0 ? format.size() : end;
            const qsizetype next = end < 0 ? format.size() : end + 1;
            token.source += format.mid(at_, next - at_);
            token.text += format.mid(at_ + 1, stop - at_ - 1);
            fixedText = true;
            at_ = next;
            continue;
        }
        if (c == u'/' || c == u':') {
            token.source += c;
            token.text += c == u'/' ? settings_.dateSeparator : settings_.timeSeparator;
            fixedText = true;
            ++at_;
            continue;
        }
        const QChar upper = c.toUpper();
        Kind kind = Kind::AmPm;
        qsizetype length = amPmMarkAt(format_, at_);
        if (length == 0) {
            // "c" is one token a letter and "t" or "tt" one of at most two:
            // their runs are not counted further, or a long run would be
            // counted again at each of its letters.
            const qsizetype longestRun = upper == u'C' ? 1 : upper == u'T' ? 2 : format.size();
            length = 1;
            if (c.isLetter())
                while (length < longestRun && at_ + length < format.size() &&
                       format.at(at_ + length).toUpper() == upper)
                    ++length;
            kind = letterKind(upper, length);
        }
        if (kind == Kind::FixedText) {
            token.source += format.mid(at_, length);
            token.text += format.mid(at_, length);
            fixedText = true;
            at_ += length;
            continue;
        }
        // Fixed text ends where a token begins; the token comes next time.
        if (fixedText)
            return true;
        token.kind = kind;
        token.source += format.mid(at_, length);
        if (kind != Kind::AmPm)
            lastLetter_ = upper;
        at_ += length;
        return true;
    }
    return fixedText;
}

}  // namespace

std::vector<FormatToken> formatTokens(const QString &format, const platform::FormatSettings &settings)
{
    std::vector<FormatToken> tokens;
    FormatReader reader(format, settings);
    FormatToken token;
    while (reader.next(token))
        tokens.push_back(token);
    return tokens;
}

DateTimeFormat::DateTimeFormat(const QString &format, const platform::FormatSettings &settings)
{
    FormatReader reader(format, settings);
    FormatToken token;
    while (reader.next(token)) {
        literalsMergeFrom_ = tokens_.size();
        compileToken(token, settings, 0);
        formatTokenEnds_.push_back(tokens_.size());
    }
    noteWhatTokensRead();
    buildTimeTables();
}

void DateTimeFormat::noteWhatTokensRead()
{
    sameLengthForFourDigitYears_ = true;
    for (const Token &token : tokens_) {
        const bool fixedWidth =
            token.kind == Kind::Literal || token.kind == Kind::Year2 ||
            (token.kind == Kind::Year && token.digits <= 4) ||
            (token.kind == Kind::Number && token.digits >= 2 && (token.part == Part::Month || token.part == Part::Day));
        sameLengthForFourDigitYears_ = sameLengthForFourDigitYears_ && fixedWidth;
        switch (token.kind) {
        case Kind::Literal: break;
        case Kind::Year2:
        case Kind::Year:
        case Kind::MonthName:
        case Kind::DayName: readsDate_ = true; break;
        case Kind::AmPm: readsTime_ = true; break;
        case Kind::Millisecond:
            readsTime_ = true;
            millisecondTokens_ = true;
            break;
        case Kind::Number:
            if (token.part == Part::Month || token.part == Part::Day)
                readsDate_ = true;
            else
                readsTime_ = true;
            break;
        }
    }
}

// Every token of a format without date tokens depends on one part of the
// time at most, so its length is the literals plus one entry per part.
void DateTimeFormat::buildTimeTables()
{
    if (readsDate_)
        return;
    db::DateTimeValue value;
    value.millisecond = 0;
    for (int hour = 0; hour < 24; ++hour) {
        value.hour = hour;
        value.minute = value.second = 0;
        timeTables_[std::size_t(kHourAt + hour)] = length(value);
    }
    // The rest relative to minute and second 0, already counted in the hour's entry.
    value.hour = 0;
    const int atZero = length(value);
    for (int part = 0; part < 60; ++part) {
        value.minute = part;
        value.second = 0;
        timeTables_[std::size_t(kMinuteAt + part)] = length(value) - atZero;
        value.minute = 0;
        value.second = part;
        timeTables_[std::size_t(kSecondAt + part)] = length(value) - atZero;
    }
}

int DateTimeFormat::millisecondLength(std::uint32_t millisecond) const
{
    int total = 0;
    for (const Token &token : tokens_)
        if (token.kind == Kind::Millisecond)
            total += numberLength(int(millisecond), token.digits) - numberLength(0, token.digits);
    return total;
}

int DateTimeFormat::addText(const QString &text)
{
    texts_.push_back(text);
    textLengths_.push_back(int(text.size()));
    return int(texts_.size()) - 1;
}

void DateTimeFormat::addLiteral(const QString &text)
{
    if (text.isEmpty())
        return;
    // Neighbouring literals of one format token merge, so that writing a
    // value touches fewer tokens.
    if (tokens_.size() > literalsMergeFrom_ && tokens_.back().kind == Kind::Literal) {
        const int index = tokens_.back().literal;
        texts_[std::size_t(index)] += text;
        textLengths_[std::size_t(index)] = int(texts_[std::size_t(index)].size());
        return;
    }
    Token token;
    token.kind = Kind::Literal;
    token.literal = addText(text);
    tokens_.push_back(token);
}

void DateTimeFormat::compileToken(const FormatToken &formatToken, const platform::FormatSettings &settings, int depth)
{
    using FormatKind = FormatToken::Kind;
    const qsizetype run = formatToken.source.size();
    Token token;
    auto number = [&](Part part, int digits) {
        token.kind = Kind::Number;
        token.part = part;
        token.digits = digits;
        tokens_.push_back(token);
    };
    auto names = [&](Kind kind, const auto &list) {
        token.kind = kind;
        token.names = addText(list[0]);
        for (std::size_t n = 1; n < list.size(); ++n)
            addText(list[n]);
        tokens_.push_back(token);
    };
    switch (formatToken.kind) {
    case FormatKind::FixedText: addLiteral(formatToken.text); break;
    case FormatKind::Year:
        token.kind = run <= 2 ? Kind::Year2 : Kind::Year;
        token.digits = run <= 2 ? 2 : 4;
        tokens_.push_back(token);
        break;
    case FormatKind::EraYear:
        // Year of the era; the Gregorian calendar has one era, so the year.
        token.kind = Kind::Year;
        token.digits = run == 1 ? 1 : 2;
        tokens_.push_back(token);
        break;
    case FormatKind::Era: break;  // era names are not part of the settings: written as nothing
    case FormatKind::Month:
        if (run <= 2)
            number(Part::Month, int(run));
        else
            names(Kind::MonthName, run == 3 ? settings.shortMonthNames : settings.longMonthNames);
        break;
    case FormatKind::Day:
        if (run <= 2)
            number(Part::Day, int(run));
        else
            names(Kind::DayName, run == 3 ? settings.shortDayNames : settings.longDayNames);
        break;
    case FormatKind::Hour: number(Part::Hour24, run == 1 ? 1 : 2); break;
    case FormatKind::Hour12: number(Part::Hour12, run == 1 ? 1 : 2); break;
    case FormatKind::Minute: number(Part::Minute, run == 1 ? 1 : 2); break;
    case FormatKind::Second: number(Part::Second, run == 1 ? 1 : 2); break;
    case FormatKind::Millisecond:
        token.kind = Kind::Millisecond;
        token.digits = run <= 2 ? 1 : 3;
        tokens_.push_back(token);
        break;
    case FormatKind::AmPm:
        token.kind = Kind::AmPm;
        if (run == 4) {
            token.names = addText(settings.timeAmString);
            addText(settings.timePmString);
        } else {
            // "am/pm" and "a/p" are written in the case they have in the format.
            const qsizetype half = run == 5 ? 2 : 1;
            token.names = addText(formatToken.source.left(half));
            addText(formatToken.source.right(half));
        }
        tokens_.push_back(token);
        break;
    // "c" (the short date, a blank and the long time), "t" (the short time)
    // and "tt" (the long time) compiled in their place.
    case FormatKind::DateTime:
        if (!nestedFormatsLeft(depth))
            break;
        compileNested(settings.shortDateFormat, settings, depth);
        addLiteral(QStringLiteral(" "));
        compileNested(settings.longTimeFormat, settings, depth);
        break;
    case FormatKind::Time:
        if (nestedFormatsLeft(depth))
            compileNested(run == 1 ? shortTimeFormat(settings) : settings.longTimeFormat, settings, depth);
        break;
    }
}

// Past the depth or the budget a "c" or "t" is written as nothing; no
// usual format comes near either.
bool DateTimeFormat::nestedFormatsLeft(int depth) const
{
    return depth < kMaxNesting && nestedCharactersLeft_ > 0;
}

void DateTimeFormat::compileNested(const QString &format, const platform::FormatSettings &settings, int depth)
{
    nestedCharactersLeft_ -= format.size();
    FormatReader reader(format, settings);
    FormatToken token;
    while (reader.next(token))
        compileToken(token, settings, depth + 1);
}

int DateTimeFormat::partValue(Part part, const db::DateTimeValue &value)
{
    switch (part) {
    case Part::Month: return value.month;
    case Part::Day: return value.day;
    case Part::Hour24: return value.hour;
    case Part::Hour12: return (value.hour + 11) % 12 + 1;
    case Part::Minute: return value.minute;
    case Part::Second: return value.second;
    }
    return 0;
}

DateTimeFormat::Piece DateTimeFormat::piece(const Token &token, const db::DateTimeValue &value) const
{
    switch (token.kind) {
    case Kind::Literal: return {token.literal};
    case Kind::Year2: return {-1, (value.year % 100 + 100) % 100, 2};
    case Kind::Year: return {-1, value.year, token.digits};
    case Kind::Number: return {-1, partValue(token.part, value), token.digits};
    case Kind::MonthName: return {token.names + value.month - 1};
    case Kind::DayName: return {token.names + value.dayOfWeek};
    case Kind::AmPm: return {token.names + (value.hour % 24 >= 12 ? 1 : 0)};
    case Kind::Millisecond: return {-1, value.millisecond, token.digits};
    }
    return {};
}

int DateTimeFormat::tokenLength(const Token &token, const db::DateTimeValue &value) const
{
    const Piece p = piece(token, value);
    return p.text >= 0 ? textLengths_[std::size_t(p.text)] : numberLength(p.number, p.digits);
}

// The scan measures a date once per stored day and a time through tables
// made once (buildTimeTables), so this loop is not the hot one.
int DateTimeFormat::length(const db::DateTimeValue &value) const
{
    int total = 0;
    for (const Token &token : tokens_)
        total += tokenLength(token, value);
    return total;
}

int DateTimeFormat::formatTokenLength(std::size_t formatToken, const db::DateTimeValue &value) const
{
    const std::size_t begin = formatToken == 0 ? 0 : formatTokenEnds_[formatToken - 1];
    int total = 0;
    for (std::size_t i = begin; i < formatTokenEnds_[formatToken]; ++i)
        total += tokenLength(tokens_[i], value);
    return total;
}

bool DateTimeFormat::tokenPart(const Token &token, DateTimePart &part)
{
    switch (token.kind) {
    case Kind::Literal:
    case Kind::Year2: return false;
    case Kind::Year: part = DateTimePart::Year; return true;
    case Kind::MonthName: part = DateTimePart::Month; return true;
    case Kind::DayName: part = DateTimePart::Weekday; return true;
    case Kind::AmPm: part = DateTimePart::Hour; return true;
    case Kind::Millisecond: part = DateTimePart::Millisecond; return true;
    case Kind::Number:
        switch (token.part) {
        case Part::Month: part = DateTimePart::Month; return true;
        case Part::Day: part = DateTimePart::Day; return true;
        case Part::Hour24:
        case Part::Hour12: part = DateTimePart::Hour; return true;
        case Part::Minute: part = DateTimePart::Minute; return true;
        case Part::Second: part = DateTimePart::Second; return true;
        }
    }
    return false;
}

int DateTimeFormat::fixedLength() const
{
    int total = 0;
    DateTimePart part;
    for (const Token &token : tokens_)
        if (!tokenPart(token, part))
            total += tokenLength(token, db::DateTimeValue{});
    return total;
}

int DateTimeFormat::partLength(DateTimePart part, int valueOfPart) const
{
    db::DateTimeValue value;
    setPartValue(value, part, valueOfPart);
    int total = 0;
    DateTimePart read;
    for (const Token &token : tokens_)
        if (tokenPart(token, read) && read == part)
            total += tokenLength(token, value);
    return total;
}

std::vector<int> DateTimeFormat::partLengths(DateTimePart part, PartRange values) const
{
    std::vector<const Token *> reading;
    DateTimePart read;
    for (const Token &token : tokens_)
        if (tokenPart(token, read) && read == part)
            reading.push_back(&token);
    std::vector<int> lengths;
    if (reading.empty()) {
        lengths.assign(std::size_t(std::max(values.last - values.first + 1, 0)), 0);
        return lengths;
    }
    db::DateTimeValue value;
    for (int v = values.first; v <= values.last; ++v) {
        setPartValue(value, part, v);
        int total = 0;
        for (const Token *token : reading)
            total += tokenLength(*token, value);
        lengths.push_back(total);
    }
    return lengths;
}

void DateTimeFormat::appendTo(QString &out, const db::DateTimeValue &value) const
{
    for (const Token &token : tokens_) {
        const Piece p = piece(token, value);
        if (p.text >= 0)
            out += texts_[std::size_t(p.text)];
        else
            appendNumber(out, p.number, p.digits);
    }
}

QString DateTimeFormat::text(const db::DateTimeValue &value) const
{
    QString out;
    appendTo(out, value);
    return out;
}

}  // namespace check
