#include "check/format_diagnosis.h"

#include "check/date_time_format.h"

#include <algorithm>

namespace check {

namespace {

// The fixed text of "yyyy-MM-dd" and of "HH:mm:ss": two separators each.
constexpr int kStandardFixedLength = 2;

platform::FormatSettings standardFormats(const platform::FormatSettings &formats)
{
    platform::FormatSettings standard = formats;
    standard.ShortDateFormat = QLatin1String(kStandardDateFormat);
    standard.LongTimeFormat = QLatin1String(kStandardTimeFormat);
    standard.DateSeparator = u'-';
    standard.TimeSeparator = u':';
    return standard;
}

void insertSorted(std::vector<int> &values, int value)
{
    const auto at = std::lower_bound(values.begin(), values.end(), value);
    if (at == values.end() || *at != value)
        values.insert(at, value);
}

int digitsAt(QStringView text, qsizetype &at, int count)
{
    int value = 0;
    for (int i = 0; i < count; ++i, ++at) {
        if (at >= text.size() || !text[at].isDigit())
            return -1;
        value = value * 10 + (text[at].unicode() - u'0');
    }
    return value;
}

}  // namespace

// One token of a format, with what measures it on its own: its length on a
// value is probe's length less context's (the hour token beside the AM/PM
// mark that decides its clock, a minute beside the hour that makes "m" a
// minute).
struct FormatDiagnosis::Token {
    QString text;
    int standardWidth = 0;
    std::unique_ptr<DateTimeFormat> probe;
    std::unique_ptr<DateTimeFormat> context;
    std::vector<int> lengthsSeen;
    qint64 findings = 0;

    int length(const db::DateTimeValue &value) const
    {
        return probe->length(value) - (context ? context->length(value) : 0);
    }
};

FormatDiagnosis::FormatDiagnosis(const platform::FormatSettings &formats) : standard_(standardFormats(formats))
{
    date_.text = formats.ShortDateFormat;
    time_.time = true;
    time_.text = formats.LongTimeFormat;
    tokenize(date_, formats);
    tokenize(time_, formats);
}

FormatDiagnosis::~FormatDiagnosis() = default;

// The tokens as DateTimeFormat reads them: a run of one letter, AM/PM
// marks, quoted text and separators (fixed text).
void FormatDiagnosis::tokenize(Format &format, const platform::FormatSettings &settings)
{
    const QString &text = format.text;
    const bool twelveHour = hasAmPmMark(text);
    QChar lastLetter;
    auto addToken = [&](const QString &tokenText, int standardWidth, const QString &probe, const QString &context) {
        Token token;
        token.text = tokenText;
        token.standardWidth = standardWidth;
        token.probe = std::make_unique<DateTimeFormat>(probe, settings);
        if (!context.isEmpty())
            token.context = std::make_unique<DateTimeFormat>(context, settings);
        format.tokens.push_back(std::move(token));
    };
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        const QChar upper = c.toUpper();
        if (c == u'\'' || c == u'"') {
            const qsizetype end = text.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? text.size() : end;
            format.fixedText += text.mid(i + 1, stop - i - 1);
            i = end < 0 ? text.size() : end + 1;
            continue;
        }
        if (c == u'/' || c == u':') {
            format.fixedText += c == u'/' ? settings.DateSeparator : settings.TimeSeparator;
            ++i;
            continue;
        }
        const qsizetype markLength = formatMatchesAt(text, i, u"ampm") ? 4 : formatMatchesAt(text, i, u"am/pm") ? 5
                                                                   : formatMatchesAt(text, i, u"a/p")   ? 3
                                                                                                  : 0;
        if (markLength > 0) {
            addToken(text.mid(i, markLength), 0, text.mid(i, markLength), {});
            i += markLength;
            continue;
        }
        qsizetype run = 1;
        if (c.isLetter())
            while (i + run < text.size() && text.at(i + run).toUpper() == upper)
                ++run;
        const QString tokenText = text.mid(i, run);
        // The mark that puts the hour on the 12-hour clock, measured apart.
        const QString amPm = twelveHour ? QStringLiteral("AMPM") : QString();
        switch (upper.unicode()) {
        case u'Y': addToken(tokenText, 4, tokenText, {}); break;
        case u'M':
            if (run <= 2 && lastLetter == u'H')
                addToken(tokenText, 2, QStringLiteral("h") + tokenText, QStringLiteral("h"));
            else
                addToken(tokenText, 2, tokenText, {});
            break;
        case u'D': addToken(tokenText, run <= 2 ? 2 : 0, tokenText, {}); break;
        case u'H': addToken(tokenText, 2, tokenText + amPm, amPm); break;
        case u'N':
        case u'S': addToken(tokenText, 2, tokenText, {}); break;
        case u'Z':
        case u'G': addToken(tokenText, 0, tokenText, {}); break;
        case u'E': addToken(tokenText, 4, tokenText, {}); break;
        case u'C': addToken(tokenText.left(1), 19, tokenText.left(1), {}); run = 1; break;
        case u'T': addToken(tokenText.left(2), run == 1 ? 5 : 8, tokenText.left(2), {}); run = std::min<qsizetype>(run, 2); break;
        default:
            format.fixedText += tokenText;
            i += run;
            continue;
        }
        lastLetter = upper;
        i += run;
    }
    format.fixedLength = int(format.fixedText.size());
}

bool FormatDiagnosis::parseStored(QStringView stored, db::DateTimeValue &value)
{
    qsizetype at = 0;
    int sign = 1;
    if (!stored.isEmpty() && (stored.front() == u'-' || stored.front() == u'+')) {
        sign = stored.front() == u'-' ? -1 : 1;
        ++at;
    }
    const qsizetype yearStart = at;
    while (at < stored.size() && stored[at].isDigit())
        ++at;
    if (at - yearStart < 4 || at - yearStart > 9 || at >= stored.size() || stored[at] != u'-')
        return false;
    const int year = sign * stored.mid(yearStart, at - yearStart).toInt();
    ++at;
    const int month = digitsAt(stored, at, 2);
    if (month < 1 || month > 12 || at >= stored.size() || stored[at++] != u'-')
        return false;
    const int day = digitsAt(stored, at, 2);
    if (day < 1 || day > 31 || at >= stored.size() || stored[at++] != u'T')
        return false;
    const int hour = digitsAt(stored, at, 2);
    if (hour < 0 || at >= stored.size() || stored[at++] != u':')
        return false;
    const int minute = digitsAt(stored, at, 2);
    if (minute < 0 || at >= stored.size() || stored[at++] != u':')
        return false;
    const int second = digitsAt(stored, at, 2);
    if (second < 0 || hour > 23 || minute > 59 || second > 59)
        return false;
    std::uint32_t fraction = 0;
    if (at < stored.size()) {
        if (stored[at++] != u'.')
            return false;
        // Ten-thousandths, their trailing zeros left out.
        const qsizetype digitsStart = at;
        for (int digit = 0; digit < 4; ++digit) {
            fraction *= 10;
            if (at < stored.size()) {
                if (!stored[at].isDigit())
                    return false;
                fraction += stored[at++].unicode() - u'0';
            }
        }
        if (at == digitsStart)
            return false;
        if (at != stored.size())
            return false;
    }
    const std::uint32_t ticks = std::uint32_t((hour * 60 + minute) * 60 + second) * 10000u + fraction;
    value = db::decodeTimestamp(db::encodeDate(year, month, day), ticks);
    return true;
}

void FormatDiagnosis::blame(Format &format, const db::DateTimeValue &value)
{
    for (Token &token : format.tokens) {
        const int length = token.length(value);
        if (length == token.standardWidth)
            continue;
        ++token.findings;
        insertSorted(token.lengthsSeen, length);
    }
    if (format.fixedLength != kStandardFixedLength) {
        ++format.fixedFindings;
        insertSorted(format.fixedLengthSeen, format.fixedLength);
    }
}

void FormatDiagnosis::add(const Finding &finding)
{
    db::DateTimeValue value;
    if (!parseStored(finding.stored, value))
        return;
    ++findings_;
    if (isFindingLength(standard_.dateTimeLength(value)))
        ++standardFindings_;
    blame(date_, value);
    if (value.hasTimeOfDay())
        blame(time_, value);
}

void FormatDiagnosis::add(const QList<Finding> &findings)
{
    for (const Finding &finding : findings)
        add(finding);
}

void FormatDiagnosis::clear()
{
    findings_ = 0;
    standardFindings_ = 0;
    for (Format *format : {&date_, &time_}) {
        format->fixedFindings = 0;
        format->fixedLengthSeen.clear();
        for (Token &token : format->tokens) {
            token.findings = 0;
            token.lengthsSeen.clear();
        }
    }
}

Diagnosis FormatDiagnosis::result() const
{
    Diagnosis diagnosis;
    diagnosis.findings = findings_;
    diagnosis.standardFindings = standardFindings_;
    for (const Format *format : {&date_, &time_}) {
        for (const Token &token : format->tokens) {
            if (token.findings == 0)
                continue;
            Diagnosis::Cause cause;
            cause.timeFormat = format->time;
            cause.format = format->text;
            cause.token = token.text;
            cause.lengths = token.lengthsSeen;
            cause.findings = token.findings;
            diagnosis.causes.push_back(std::move(cause));
        }
        if (format->fixedFindings > 0) {
            Diagnosis::Cause cause;
            cause.timeFormat = format->time;
            cause.format = format->text;
            cause.token = format->fixedText;
            cause.fixedText = true;
            cause.lengths = format->fixedLengthSeen;
            cause.findings = format->fixedFindings;
            diagnosis.causes.push_back(std::move(cause));
        }
    }
    std::stable_sort(diagnosis.causes.begin(), diagnosis.causes.end(),
                     [](const Diagnosis::Cause &a, const Diagnosis::Cause &b) {
                         return a.findings > b.findings;
                     });
    return diagnosis;
}

}  // namespace check
