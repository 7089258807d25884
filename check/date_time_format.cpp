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
    bool letterToken(QChar upper, qsizetype run, FormatToken &token) const;

    const QString &format_;
    const platform::FormatSettings &settings_;
    const bool twelveHour_;
    QChar lastLetter_;  // upper-cased letter of the last letter token
    qsizetype at_ = 0;
};

// What a run of one letter writes, into the token; false for a letter that
// is fixed text.
bool FormatReader::letterToken(QChar upper, qsizetype run, FormatToken &token) const
{
    using Kind = FormatToken::Kind;
    const auto set = [&](Kind kind, DateTimePart part, int digits) {
        token.kind = kind;
        token.part = part;
        token.digits = digits;
        return true;
    };
    const int oneOrTwo = run == 1 ? 1 : 2;
    switch (upper.unicode()) {
    case u'Y':
        return run <= 2 ? set(Kind::LastTwoDigits, DateTimePart::Year, 2) : set(Kind::Number, DateTimePart::Year, 4);
    // The year of the era; the Gregorian calendar has one era, so the year.
    case u'E': return set(Kind::Number, DateTimePart::Year, oneOrTwo);
    case u'G': return set(Kind::Era, DateTimePart::Year, 0);
    case u'M':
        if (run <= 2 && lastLetter_ == u'H')
            return set(Kind::Number, DateTimePart::Minute, oneOrTwo);
        if (run <= 2)
            return set(Kind::Number, DateTimePart::Month, int(run));
        return set(run == 3 ? Kind::ShortName : Kind::LongName, DateTimePart::Month, 0);
    case u'D':
        if (run <= 2)
            return set(Kind::Number, DateTimePart::Day, int(run));
        return set(run == 3 ? Kind::ShortName : Kind::LongName, DateTimePart::Weekday, 0);
    case u'H': return set(twelveHour_ ? Kind::TwelveHour : Kind::Number, DateTimePart::Hour, oneOrTwo);
    case u'N': return set(Kind::Number, DateTimePart::Minute, oneOrTwo);
    case u'S': return set(Kind::Number, DateTimePart::Second, oneOrTwo);
    case u'Z': return set(Kind::Number, DateTimePart::Millisecond, run <= 2 ? 1 : 3);
    case u'C': return set(Kind::DateTime, DateTimePart::Year, 0);
    case u'T': return set(Kind::Time, DateTimePart::Year, 0);
    default: return false;
    }
}

bool FormatReader::next(FormatToken &token)
{
    using Kind = FormatToken::Kind;
    const QStringView format(format_);
    token.kind = Kind::Text;
    token.part = DateTimePart::Year;
    token.digits = 0;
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
        qsizetype length = amPmMarkAt(format_, at_);
        // Read into a token of its own: fixed text before it stays as it is.
        FormatToken letter;
        bool isToken = length > 0;
        if (isToken) {
            letter.kind = Kind::AmPm;
            letter.part = DateTimePart::Hour;
        } else {
            // "c" is one token a letter and "t" or "tt" one of at most two:
            // their runs are not counted further, or a long run would be
            // counted again at each of its letters.
            const qsizetype longestRun = upper == u'C' ? 1 : upper == u'T' ? 2 : format.size();
            length = 1;
            if (c.isLetter())
                while (length < longestRun && at_ + length < format.size() &&
                       format.at(at_ + length).toUpper() == upper)
                    ++length;
            isToken = letterToken(upper, length, letter);
        }
        if (!isToken) {
            token.source += format.mid(at_, length);
            token.text += format.mid(at_, length);
            fixedText = true;
            at_ += length;
            continue;
        }
        // Fixed text ends where a token begins; the token comes next time.
        if (fixedText)
            return true;
        token.kind = letter.kind;
        token.part = letter.part;
        token.digits = letter.digits;
        token.source += format.mid(at_, length);
        if (letter.kind != Kind::AmPm)
            lastLetter_ = upper;
        at_ += length;
        return true;
    }
    return fixedText;
}

}  // namespace

bool FormatToken::writesPart() const
{
    switch (kind) {
    case Kind::Number:
    case Kind::LastTwoDigits:
    case Kind::TwelveHour:
    case Kind::ShortName:
    case Kind::LongName:
    case Kind::AmPm: return true;
    case Kind::Text:
    case Kind::Era:
    case Kind::DateTime:
    case Kind::Time: return false;
    }
    return false;
}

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
    using Kind = FormatToken::Kind;
    sameLengthForFourDigitYears_ = true;
    for (const Token &token : tokens_) {
        const bool dateNumber = token.part == DateTimePart::Month || token.part == DateTimePart::Day;
        const bool fixedWidth = token.kind == Kind::Text || token.kind == Kind::LastTwoDigits ||
                                (token.kind == Kind::Number && token.part == DateTimePart::Year && token.digits <= 4) ||
                                (token.kind == Kind::Number && token.digits >= 2 && dateNumber);
        sameLengthForFourDigitYears_ = sameLengthForFourDigitYears_ && fixedWidth;
        if (token.kind == Kind::Text)
            continue;
        if (isDatePart(token.part))
            readsDate_ = true;
        else
            readsTime_ = true;
        if (token.part == DateTimePart::Millisecond)
            millisecondTokens_ = true;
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
        if (token.kind == FormatToken::Kind::Number && token.part == DateTimePart::Millisecond)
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
    if (tokens_.size() > literalsMergeFrom_ && tokens_.back().kind == FormatToken::Kind::Text) {
        const int index = tokens_.back().text;
        texts_[std::size_t(index)] += text;
        textLengths_[std::size_t(index)] = int(texts_[std::size_t(index)].size());
        return;
    }
    Token token;
    token.kind = FormatToken::Kind::Text;
    token.text = addText(text);
    tokens_.push_back(token);
}

void DateTimeFormat::compileToken(const FormatToken &formatToken, const platform::FormatSettings &settings, int depth)
{
    using Kind = FormatToken::Kind;
    Token token;
    token.kind = formatToken.kind;
    token.part = formatToken.part;
    token.digits = formatToken.digits;
    auto names = [&](const auto &list) {
        token.text = addText(list[0]);
        for (std::size_t n = 1; n < list.size(); ++n)
            addText(list[n]);
        tokens_.push_back(token);
    };
    const bool month = formatToken.part == DateTimePart::Month;
    switch (formatToken.kind) {
    case Kind::Text: addLiteral(formatToken.text); break;
    case Kind::Number:
    case Kind::LastTwoDigits:
    case Kind::TwelveHour: tokens_.push_back(token); break;
    case Kind::ShortName:
        if (month)
            names(settings.shortMonthNames);
        else
            names(settings.shortDayNames);
        break;
    case Kind::LongName:
        if (month)
            names(settings.longMonthNames);
        else
            names(settings.longDayNames);
        break;
    case Kind::AmPm:
        if (formatToken.source.size() == 4) {
            token.text = addText(settings.timeAmString);
            addText(settings.timePmString);
        } else {
            // "am/pm" and "a/p" are written in the case they have in the format.
            const qsizetype half = formatToken.source.size() == 5 ? 2 : 1;
            token.text = addText(formatToken.source.left(half));
            addText(formatToken.source.right(half));
        }
        tokens_.push_back(token);
        break;
    case Kind::Era:
        break;  // era names are not part of the settings: written as nothing
    // "c" (the short date, a blank and the long time), "t" (the short time)
    // and "tt" (the long time) compiled in their place.
    case Kind::DateTime:
        if (!nestedFormatsLeft(depth))
            break;
        compileNested(settings.shortDateFormat, settings, depth);
        addLiteral(QStringLiteral(" "));
        compileNested(settings.longTimeFormat, settings, depth);
        break;
    case Kind::Time:
        if (nestedFormatsLeft(depth))
            compileNested(formatToken.source.size() == 1 ? shortTimeFormat(settings) : settings.longTimeFormat,
                          settings, depth);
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

DateTimeFormat::Piece DateTimeFormat::piece(const Token &token, const db::DateTimeValue &value) const
{
    using Kind = FormatToken::Kind;
    switch (token.kind) {
    case Kind::Text: return {token.text};
    case Kind::Number: return {-1, partValue(value, token.part), token.digits};
    case Kind::LastTwoDigits: return {-1, (value.year % 100 + 100) % 100, 2};
    case Kind::TwelveHour: return {-1, (value.hour + 11) % 12 + 1, token.digits};
    case Kind::ShortName:
    case Kind::LongName: return {token.text + partValue(value, token.part) - storedRange(token.part).first};
    case Kind::AmPm: return {token.text + (value.hour % 24 >= 12 ? 1 : 0)};
    case Kind::Era:
    case Kind::DateTime:
    case Kind::Time: break;  // compiled into other tokens or none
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

bool DateTimeFormat::lengthVaries(const Token &token)
{
    return token.kind != FormatToken::Kind::Text && token.kind != FormatToken::Kind::LastTwoDigits;
}

int DateTimeFormat::fixedLength() const
{
    int total = 0;
    for (const Token &token : tokens_)
        if (!lengthVaries(token))
            total += tokenLength(token, db::DateTimeValue{});
    return total;
}

int DateTimeFormat::partLength(DateTimePart part, int valueOfPart) const
{
    db::DateTimeValue value;
    setPartValue(value, part, valueOfPart);
    int total = 0;
    for (const Token &token : tokens_)
        if (lengthVaries(token) && token.part == part)
            total += tokenLength(token, value);
    return total;
}

std::vector<int> DateTimeFormat::partLengths(DateTimePart part, PartRange values) const
{
    std::vector<const Token *> reading;
    for (const Token &token : tokens_)
        if (lengthVaries(token) && token.part == part)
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
