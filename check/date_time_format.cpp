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

bool startsWith(const QString &format, qsizetype at, QStringView word)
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
        } else if (startsWith(format, i, u"ampm") || startsWith(format, i, u"am/pm") || startsWith(format, i, u"a/p")) {
            return true;
        }
    }
    return false;
}

// The short time format the settings imply: the long one without its seconds.
QString shortTimeFormat(const platform::FormatSettings &settings)
{
    QString format = settings.LongTimeFormat;
    format.replace(QStringLiteral(":ss"), QString(), Qt::CaseInsensitive);
    return format;
}

}  // namespace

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

void DateTimeFormat::compile(const QString &format, const platform::FormatSettings &settings, int depth)
{
    if (depth > 0)
        nestedCharactersLeft_ -= format.size();
    const bool twelveHour = hasAmPmMark(format);
    QChar lastLetter;  // upper-cased letter of the last letter token
    qsizetype i = 0;
    while (i < format.size()) {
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
        if (c == u'\'' || c == u'"') {
            const qsizetype end = format.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? format.size() : end;
            addLiteral(format.mid(i + 1, stop - i - 1));
            i = end < 0 ? format.size() : end + 1;
            continue;
        } else if (c == u'/') {
            addLiteral(QString(settings.DateSeparator));
            ++i;
            continue;
        } else if (c == u':') {
            addLiteral(QString(settings.TimeSeparator));
            ++i;
            continue;
        } else if (startsWith(format, i, u"ampm")) {
            token.kind = Kind::AmPm;
            token.names = addText(settings.TimeAMString);
            addText(settings.TimePMString);
            tokens_.push_back(token);
            i += 4;
            continue;
        } else if (startsWith(format, i, u"am/pm") || startsWith(format, i, u"a/p")) {
            // The mark is written in the case it has in the format.
            const bool full = startsWith(format, i, u"am/pm");
            token.kind = Kind::AmPm;
            token.names = addText(full ? format.mid(i, 2) : format.mid(i, 1));
            addText(full ? format.mid(i + 3, 2) : format.mid(i + 2, 1));
            tokens_.push_back(token);
            i += full ? 5 : 3;
            continue;
        }

        switch (upper.unicode()) {
        case u'Y':
            token.kind = run <= 2 ? Kind::Year2 : Kind::Year;
            token.digits = run <= 2 ? 2 : 4;
            break;
        case u'M':
            if (run <= 2 && lastLetter == u'H') {
                token.kind = Kind::Number;
                token.part = Part::Minute;
                token.digits = int(run);
            } else if (run <= 2) {
                token.kind = Kind::Number;
                token.part = Part::Month;
                token.digits = int(run);
            } else {
                token.kind = Kind::MonthName;
                const auto &names = run == 3 ? settings.ShortMonthNames : settings.LongMonthNames;
                token.names = addText(names[0]);
                for (int n = 1; n < 12; ++n)
                    addText(names[std::size_t(n)]);
            }
            break;
        case u'D':
            if (run <= 2) {
                token.kind = Kind::Number;
                token.part = Part::Day;
                token.digits = int(run);
            } else {
                token.kind = Kind::DayName;
                const auto &names = run == 3 ? settings.ShortDayNames : settings.LongDayNames;
                token.names = addText(names[0]);
                for (int n = 1; n < 7; ++n)
                    addText(names[std::size_t(n)]);
            }
            break;
        case u'H':
            token.kind = Kind::Number;
            token.part = twelveHour ? Part::Hour12 : Part::Hour24;
            token.digits = run == 1 ? 1 : 2;
            break;
        case u'N':
            token.kind = Kind::Number;
            token.part = Part::Minute;
            token.digits = run == 1 ? 1 : 2;
            break;
        case u'S':
            token.kind = Kind::Number;
            token.part = Part::Second;
            token.digits = run == 1 ? 1 : 2;
            break;
        case u'Z':
            token.kind = Kind::Millisecond;
            token.digits = run <= 2 ? 1 : 3;
            break;
        case u'E':
            // Year of the era; the Gregorian calendar has one era, so the year.
            token.kind = Kind::Year;
            token.digits = run == 1 ? 1 : 2;
            break;
        case u'G':
            // Era names are not part of the settings: written as nothing.
            lastLetter = upper;
            i += run;
            continue;
        case u'C':
        case u'T':
            // Past the budget the token is written as nothing; no usual format comes near it.
            if (depth < kMaxNesting && nestedCharactersLeft_ > 0) {
                if (upper == u'C') {
                    compile(settings.ShortDateFormat, settings, depth + 1);
                    addLiteral(QStringLiteral(" "));
                    compile(settings.LongTimeFormat, settings, depth + 1);
                } else {
                    compile(run == 1 ? shortTimeFormat(settings) : settings.LongTimeFormat, settings, depth + 1);
                }
            }
            lastLetter = upper;
            i += run;
            continue;
        default:
            addLiteral(format.mid(i, run));
            i += run;
            continue;
        }
        tokens_.push_back(token);
        lastLetter = upper;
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

int DateTimeFormat::length(const db::DateTimeValue &value) const
{
    int total = 0;
    for (const Token &token : tokens_) {
        switch (token.kind) {
        case Kind::Literal: total += textLengths_[std::size_t(token.literal)]; break;
        case Kind::Year2: total += 2; break;
        case Kind::Year: total += numberLength(value.year, token.digits); break;
        case Kind::Number: total += numberLength(partValue(token.part, value), token.digits); break;
        case Kind::MonthName: total += textLengths_[std::size_t(token.names + value.month - 1)]; break;
        case Kind::DayName: total += textLengths_[std::size_t(token.names + value.dayOfWeek)]; break;
        case Kind::AmPm: total += textLengths_[std::size_t(token.names + (value.hour % 24 >= 12 ? 1 : 0))]; break;
        case Kind::Millisecond: total += numberLength(value.millisecond, token.digits); break;
        }
    }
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

// length() keeps a loop of its own, the scan's hottest; the tests check that
// the terms add up to it.
int DateTimeFormat::tokenLength(const Token &token, const db::DateTimeValue &value) const
{
    switch (token.kind) {
    case Kind::Literal: return textLengths_[std::size_t(token.literal)];
    case Kind::Year2: return 2;
    case Kind::Year: return numberLength(value.year, token.digits);
    case Kind::Number: return numberLength(partValue(token.part, value), token.digits);
    case Kind::MonthName: return textLengths_[std::size_t(token.names + value.month - 1)];
    case Kind::DayName: return textLengths_[std::size_t(token.names + value.dayOfWeek)];
    case Kind::AmPm: return textLengths_[std::size_t(token.names + (value.hour % 24 >= 12 ? 1 : 0))];
    case Kind::Millisecond: return numberLength(value.millisecond, token.digits);
    }
    return 0;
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
        switch (token.kind) {
        case Kind::Literal: out += texts_[std::size_t(token.literal)]; break;
        case Kind::Year2: appendNumber(out, (value.year % 100 + 100) % 100, 2); break;
        case Kind::Year: appendNumber(out, value.year, token.digits); break;
        case Kind::Number: appendNumber(out, partValue(token.part, value), token.digits); break;
        case Kind::MonthName: out += texts_[std::size_t(token.names + value.month - 1)]; break;
        case Kind::DayName: out += texts_[std::size_t(token.names + value.dayOfWeek)]; break;
        case Kind::AmPm: out += texts_[std::size_t(token.names + (value.hour % 24 >= 12 ? 1 : 0))]; break;
        case Kind::Millisecond: appendNumber(out, value.millisecond, token.digits); break;
        }
    }
}

QString DateTimeFormat::text(const db::DateTimeValue &value) const
{
    QString out;
    appendTo(out, value);
    return out;
}

}  // namespace check
