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
    QString format = settings.LongTimeFormat;
    format.replace(QStringLiteral(":ss"), QString(), Qt::CaseInsensitive);
    return format;
}

}  // namespace

bool formatMatchesAt(const QString &format, qsizetype at, QStringView word)
{
    return QStringView(format).mid(at, word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

// Whether the format holds an AM/PM mark outside quoted text: then hours are on the 12-hour clock.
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
        } else if (formatMatchesAt(format, i, u"ampm") || formatMatchesAt(format, i, u"am/pm") || formatMatchesAt(format, i, u"a/p")) {
            return true;
        }
    }
    return false;
}

DateTimeFormat::DateTimeFormat(const QString &format, const platform::FormatSettings &settings)
{
    compile(format, settings, 0);
    noteWhatTokensRead();
    buildTimeTables();
}

void DateTimeFormat::noteWhatTokensRead()
{
    sameLengthForFourDigitYears_ = true;
    for (const Token &token : tokens_) {
        const bool fixedWidth = token.kind == Kind::Literal || token.kind == Kind::Year2 ||
                                (token.kind == Kind::Year && token.digits <= 4) ||
                                (token.kind == Kind::Number && token.digits >= 2 &&
                                 (token.part == Part::Month || token.part == Part::Day));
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
        timeTables_[std::size_t(hourAt + hour)] = length(value);
    }
    // The rest relative to minute and second 0, already counted in the hour's entry.
    value.hour = 0;
    const int atZero = length(value);
    for (int part = 0; part < 60; ++part) {
        value.minute = part;
        value.second = 0;
        timeTables_[std::size_t(minuteAt + part)] = length(value) - atZero;
        value.minute = 0;
        value.second = part;
        timeTables_[std::size_t(secondAt + part)] = length(value) - atZero;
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
    // Neighbouring literals merge, so that writing a value touches fewer tokens.
    if (!tokens_.empty() && tokens_.back().kind == Kind::Literal) {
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

// Quoted text, the separators and the AM/PM marks at i: added, and i moved
// past them; false where none stands there.
bool DateTimeFormat::compileMark(const QString &format, qsizetype &i, const platform::FormatSettings &settings)
{
    const QChar c = format.at(i);
    if (c == u'\'' || c == u'"') {
        const qsizetype end = format.indexOf(c, i + 1);
        const qsizetype stop = end < 0 ? format.size() : end;
        addLiteral(format.mid(i + 1, stop - i - 1));
        i = end < 0 ? format.size() : end + 1;
        return true;
    }
    if (c == u'/' || c == u':') {
        addLiteral(QString(c == u'/' ? settings.DateSeparator : settings.TimeSeparator));
        ++i;
        return true;
    }
    Token token;
    token.kind = Kind::AmPm;
    if (formatMatchesAt(format, i, u"ampm")) {
        token.names = addText(settings.TimeAMString);
        addText(settings.TimePMString);
        i += 4;
    } else if (formatMatchesAt(format, i, u"am/pm") || formatMatchesAt(format, i, u"a/p")) {
        // The mark is written in the case it has in the format.
        const bool full = formatMatchesAt(format, i, u"am/pm");
        token.names = addText(full ? format.mid(i, 2) : format.mid(i, 1));
        addText(full ? format.mid(i + 3, 2) : format.mid(i + 2, 1));
        i += full ? 5 : 3;
    } else {
        return false;
    }
    tokens_.push_back(token);
    return true;
}

// The token of a run of one letter (upper-cased), for the letters that
// stand for a part of the value; false for the others.
bool DateTimeFormat::partToken(QChar upper, qsizetype run, QChar lastLetter, bool twelveHour,
                               const platform::FormatSettings &settings, Token &token)
{
    auto number = [&](Part part, int digits) {
        token.kind = Kind::Number;
        token.part = part;
        token.digits = digits;
    };
    auto names = [&](Kind kind, const auto &list) {
        token.kind = kind;
        token.names = addText(list[0]);
        for (std::size_t n = 1; n < list.size(); ++n)
            addText(list[n]);
    };
    switch (upper.unicode()) {
    case u'Y':
        token.kind = run <= 2 ? Kind::Year2 : Kind::Year;
        token.digits = run <= 2 ? 2 : 4;
        return true;
    case u'M':
        if (run <= 2)
            number(lastLetter == u'H' ? Part::Minute : Part::Month, int(run));
        else
            names(Kind::MonthName, run == 3 ? settings.ShortMonthNames : settings.LongMonthNames);
        return true;
    case u'D':
        if (run <= 2)
            number(Part::Day, int(run));
        else
            names(Kind::DayName, run == 3 ? settings.ShortDayNames : settings.LongDayNames);
        return true;
    case u'H': number(twelveHour ? Part::Hour12 : Part::Hour24, run == 1 ? 1 : 2); return true;
    case u'N': number(Part::Minute, run == 1 ? 1 : 2); return true;
    case u'S': number(Part::Second, run == 1 ? 1 : 2); return true;
    case u'Z':
        token.kind = Kind::Millisecond;
        token.digits = run <= 2 ? 1 : 3;
        return true;
    case u'E':
        // Year of the era; the Gregorian calendar has one era, so the year.
        token.kind = Kind::Year;
        token.digits = run == 1 ? 1 : 2;
        return true;
    default: return false;
    }
}

// "c" (the short date, a blank and the long time), "t" (the short time) and
// "tt" (the long time) compiled in their place. Past the budget the token is
// written as nothing; no usual format comes near it.
void DateTimeFormat::compileNested(QChar upper, qsizetype run, const platform::FormatSettings &settings, int depth)
{
    if (depth >= kMaxNesting || nestedCharactersLeft_ <= 0)
        return;
    if (upper == u'C') {
        compile(settings.ShortDateFormat, settings, depth + 1);
        addLiteral(QStringLiteral(" "));
        compile(settings.LongTimeFormat, settings, depth + 1);
    } else {
        compile(run == 1 ? shortTimeFormat(settings) : settings.LongTimeFormat, settings, depth + 1);
    }
}

void DateTimeFormat::compile(const QString &format, const platform::FormatSettings &settings, int depth)
{
    if (depth > 0)
        nestedCharactersLeft_ -= format.size();
    const bool twelveHour = hasAmPmMark(format);
    QChar lastLetter;  // upper-cased letter of the last letter token
    qsizetype i = 0;
    while (i < format.size()) {
        if (compileMark(format, i, settings))
            continue;
        const QChar c = format.at(i);
        const QChar upper = c.toUpper();
        // "c" is one token a letter and "t" or "tt" one of at most two: their
        // runs are not counted further, or a long run would be counted again
        // at each of its letters.
        const qsizetype longestRun = upper == u'C' ? 1 : upper == u'T' ? 2 : format.size();
        qsizetype run = 1;
        if (c.isLetter())
            while (run < longestRun && i + run < format.size() && format.at(i + run).toUpper() == upper)
                ++run;

        Token token;
        if (partToken(upper, run, lastLetter, twelveHour, settings, token)) {
            tokens_.push_back(token);
            lastLetter = upper;
        } else if (upper == u'C' || upper == u'T') {
            compileNested(upper, run, settings, depth);
            lastLetter = upper;
        } else if (upper == u'G') {
            // Era names are not part of the settings: written as nothing.
            lastLetter = upper;
        } else {
            addLiteral(format.mid(i, run));
        }
        i += run;
    }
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
