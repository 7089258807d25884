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
    standard.shortDateFormat = QLatin1String(kStandardDateFormat);
    standard.longTimeFormat = QLatin1String(kStandardTimeFormat);
    standard.dateSeparator = u'-';
    standard.timeSeparator = u':';
    return standard;
}

void insertSorted(std::vector<int> &values, int value)
{
    const auto at = std::lower_bound(values.begin(), values.end(), value);
    if (at == values.end() || *at != value)
        values.insert(at, value);
}

// The characters the standard formats give the part: four for the year,
// two for the other numbers; none for what they do not write (weekday
// names, milliseconds).
int standardWidth(DateTimePart part)
{
    switch (part) {
    case DateTimePart::Year: return 4;
    case DateTimePart::Month:
    case DateTimePart::Day:
    case DateTimePart::Hour:
    case DateTimePart::Minute:
    case DateTimePart::Second: return 2;
    case DateTimePart::Weekday:
    case DateTimePart::Millisecond: return 0;
    }
    return 0;
}

// The characters the standard formats give what the token writes: its
// part's width, however the token writes it (a month name stands where
// the standard's two digits do), "yyyy-MM-dd HH:mm:ss" for "c", "HH:mm"
// for "t" and "HH:mm:ss" for "tt"; none for eras and AM/PM marks.
int standardWidth(const FormatToken &token)
{
    using Kind = FormatToken::Kind;
    if (token.kind == Kind::DateTime)
        return 19;
    if (token.kind == Kind::Time)
        return token.source.size() == 1 ? 5 : 8;
    return token.writesPart() && token.kind != Kind::AmPm ? standardWidth(token.part) : 0;
}

}  // namespace

// One token of a format (fixed text aside), measured on each finding's
// value in the format it stands in.
struct FormatDiagnosis::Token {
    QString text;
    std::size_t index = 0;  // among the format's tokens
    int standardWidth = 0;
    std::vector<int> lengthsSeen;
    qint64 findings = 0;
};

FormatDiagnosis::FormatDiagnosis(const platform::FormatSettings &formats) : standard_(standardFormats(formats))
{
    date_.text = formats.shortDateFormat;
    time_.time = true;
    time_.text = formats.longTimeFormat;
    tokenize(date_, formats);
    tokenize(time_, formats);
}

FormatDiagnosis::~FormatDiagnosis() = default;

// The format's tokens as the check reads them; its fixed text is measured
// as one.
void FormatDiagnosis::tokenize(Format &format, const platform::FormatSettings &settings)
{
    format.written = DateTimeFormat(format.text, settings);
    const std::vector<FormatToken> tokens = formatTokens(format.text, settings);
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind == FormatToken::Kind::Text) {
            format.fixedText += tokens[i].text;
            continue;
        }
        Token token;
        token.text = tokens[i].source;
        token.index = i;
        token.standardWidth = standardWidth(tokens[i]);
        format.tokens.push_back(std::move(token));
    }
    format.fixedLength = int(format.fixedText.size());
}

void FormatDiagnosis::blame(Format &format, const db::DateTimeValue &value)
{
    for (Token &token : format.tokens) {
        const int length = format.written.formatTokenLength(token.index, value);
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
    const db::DateTimeValue value = finding.stored.parts();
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
                     [](const Diagnosis::Cause &a, const Diagnosis::Cause &b) { return a.findings > b.findings; });
    return diagnosis;
}

}  // namespace check
