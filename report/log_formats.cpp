/*
 * Turns a run's findings and its end into bytes in one of four forms. The factory builds the
 * encoder for a form, and the caller appends what begin(), findings() and the closing calls
 * return, in that order. The text form closes in runEnded() and the JSON form in end(), while CSV
 * has a header and records but no closing part; a call that an encoder does not override adds no
 * bytes. writeKeptRun() drives the same encoders over stored findings but does not call end(), so
 * it writes no JSON summary.
 */
#include "report/log_formats.h"

#include "report/finding_lines.h"
#include "report/log_file.h"

#include <QStringList>

#include <algorithm>
#include <utility>

namespace report {

namespace {

class TextEncoder final : public LogEncoder {
public:
    QByteArray findings(const QList<check::Finding> &findings) override
    {
        QStringList lines;
        findingLines_.append(findings, lines);
        return logFileBytes(lines);
    }
    QByteArray runEnded(const check::RunOutcome &outcome) override { return logFileBytes(closingLines(outcome)); }

private:
    // One object serves every batch of the run, so whatever append() keeps between findings
    // outlives a single call. An encoder reused for a second run would carry that over.
    FindingLines findingLines_;
};

// The order must match the list in CsvEncoder::findings(), since the fields are matched by
// position alone. All three key pairs are written for every finding, so each record has ten fields
// even where a key slot is unused.
const QStringList kCsvHeader{
    QStringLiteral("table"),  QStringLiteral("key1"),   QStringLiteral("value1"), QStringLiteral("key2"),
    QStringLiteral("value2"), QStringLiteral("key3"),   QStringLiteral("value3"), QStringLiteral("column"),
    QStringLiteral("text"),   QStringLiteral("stored"),
};

// Both CSV forms: the same records, apart in their separator and in the
// byte-order mark in front.
class CsvEncoder final : public LogEncoder {
public:
    CsvEncoder(QString separator, bool byteOrderMark) : separator_(std::move(separator)), byteOrderMark_(byteOrderMark)
    {
    }
    QByteArray begin() override
    {
        const QByteArray header = record(kCsvHeader);
        // The mark is valid only as the very first bytes of the output, so begin() has to come
        // before any findings and be called once.
        return byteOrderMark_ ? QByteArray("\xEF\xBB\xBF") + header : header;
    }
    QByteArray findings(const QList<check::Finding> &findings) override
    {
        QByteArray bytes;
        for (const check::Finding &f : findings)
            bytes += record({f.table, f.keyNames[0], f.keyValues[0], f.keyNames[1], f.keyValues[1], f.keyNames[2],
                             f.keyValues[2], f.column, f.text, f.stored.isoText()});
        return bytes;
    }

private:
    QByteArray record(const QStringList &fields) const
    {
        QStringList quoted;
        quoted.reserve(fields.size());
        // Each field is quoted before the join, so that a separator inside a field cannot be taken
        // for one between fields: with ";" the fields a;b and c become "a;b";c.
        for (const QString &field : fields)
            quoted << csvField(field, separator_);
        return (quoted.join(separator_) + QStringLiteral("\r\n")).toUtf8();
    }

    const QString separator_;
    const bool byteOrderMark_;
};

// A JSON string: quotes and backslashes escaped, control characters as
// \u escapes, everything else as it is (the output is UTF-8).
QString jsonString(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'"': out += QStringLiteral("\\\""); break;
        case u'\\': out += QStringLiteral("\\\\"); break;
        case u'\n': out += QStringLiteral("\\n"); break;
        case u'\r': out += QStringLiteral("\\r"); break;
        case u'\t': out += QStringLiteral("\\t"); break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar(u'0'));
            else
                out += c;
        }
    }
    out += u'"';
    return out;
}

// ["A$B","C$D"].
QString jsonStrings(const QStringList &texts)
{
    QStringList strings;
    strings.reserve(texts.size());
    for (const QString &text : texts)
        strings << jsonString(text);
    return u'[' + strings.join(u',') + u']';
}

// Members in the order given, so that a line reads the same every time
// ("type" first); values are JSON already.
QByteArray jsonLine(std::initializer_list<std::pair<const char *, QString>> members)
{
    QString line = QStringLiteral("{");
    for (const auto &[name, value] : members) {
        // A line longer than its opening brace already holds a member, so the comma goes before
        // every member but the first.
        if (line.size() > 1)
            line += u',';
        // Names go out without escaping and are read as Latin-1, so they must be plain literals
        // with no quotes or backslashes. A value must arrive as finished JSON: a bare string
        // passed here would break the line.
        line += u'"' + QLatin1String(name) + QStringLiteral("\":") + value;
    }
    line += QStringLiteral("}\n");
    return line.toUtf8();
}

// {"findings":N,"standardFormatsFindings":M,"causes":[{"format":"time","formatText":"h:mm:ss",
// "token":"h","fixedText":false,"lengths":[1],"findings":N},...],"dateFormatFrom":"LC_TIME=sv_SE.UTF-8",
// "timeFormatFrom":"--time-format"}
QString diagnosisJson(const check::Diagnosis &diagnosis, const FormatOrigin &origin)
{
    QStringList causes;
    for (const check::Diagnosis::Cause &cause : diagnosis.causes) {
        QStringList lengths;
        for (const int length : cause.lengths)
            lengths << QString::number(length);
        // All values go into one arg() call, which replaces the markers in a single pass. With
        // chained calls, a format text that itself holds "%2" would have a later value put into
        // it.
        causes << QStringLiteral(
                      "{\"format\":%1,\"formatText\":%2,\"token\":%3,\"fixedText\":%4,\"lengths\":[%5],"
                      "\"findings\":%6}")
                      .arg(jsonString(cause.timeFormat ? QStringLiteral("time") : QStringLiteral("date")),
                           jsonString(cause.format), jsonString(cause.token),
                           cause.fixedText ? QStringLiteral("true") : QStringLiteral("false"), lengths.join(u','),
                           QString::number(cause.findings));
    }
    return QStringLiteral(
               "{\"findings\":%1,\"standardFormatsFindings\":%2,\"causes\":[%3],\"dateFormatFrom\":%4,"
               "\"timeFormatFrom\":%5}")
        .arg(QString::number(diagnosis.findings), QString::number(diagnosis.standardFindings), causes.join(u','),
             jsonString(formatSource(origin, false)), jsonString(formatSource(origin, true)));
}

class JsonlEncoder final : public LogEncoder {
public:
    QByteArray findings(const QList<check::Finding> &findings) override
    {
        QByteArray bytes;
        for (const check::Finding &f : findings) {
            QStringList keys;
            // A key slot that is not in use has an empty name and is left out, so a finding with
            // one key gives an array of one object, whereas the CSV record keeps all three pairs.
            for (std::size_t i = 0; i < f.keyNames.size(); ++i)
                if (!f.keyNames[i].isEmpty())
                    keys << QStringLiteral("{\"name\":%1,\"value\":%2}")
                                .arg(jsonString(f.keyNames[i]), jsonString(f.keyValues[i]));
            bytes += jsonLine({
                {"type", jsonString(QStringLiteral("finding"))},
                {"table", jsonString(f.table)},
                {"keys", u'[' + keys.join(u',') + u']'},
                {"column", jsonString(f.column)},
                {"text", jsonString(f.text)},
                {"stored", jsonString(f.stored.isoText())},
            });
        }
        return bytes;
    }
    QByteArray end(const RunSummary &s) override
    {
        // Empty settings file, error and note become null, so that a reader can tell "none" from a
        // text. QString::number() uses a decimal point whatever the user's locale, which JSON
        // needs: 1.5 seconds is written as 1.500.
        QByteArray line = jsonLine({
            {"type", jsonString(QStringLiteral("summary"))},
            {"database", jsonString(s.database)},
            {"settingsFile", s.settingsFile.isEmpty() ? QStringLiteral("null") : jsonString(s.settingsFile)},
            {"dateFormat", jsonString(s.dateFormat)},
            {"timeFormat", jsonString(s.timeFormat)},
            {"tables", QString::number(s.tableCount)},
            {"tablesRead", QString::number(s.tablesRead)},
            {"skippedTables", jsonStrings(s.skippedTables)},
            {"rows", QString::number(s.rows)},
            {"findings", QString::number(s.findings)},
            {"seconds", QString::number(s.seconds, 'f', 3)},
            {"outcome", jsonString(s.outcome)},
            {"error", s.error.isEmpty() ? QStringLiteral("null") : jsonString(s.error)},
            {"note", s.note.isEmpty() ? QStringLiteral("null") : jsonString(s.note)},
            {"diagnosis", diagnosisJson(s.diagnosis, s.formatOrigin)},
        });
        return line;
    }
};

}  // namespace

// The match is exact and case-sensitive: "CSV" gives nullopt, and it is left to the caller to turn
// that down.
std::optional<OutputFormat> outputFormatNamed(const QString &name)
{
    if (name == u"text")
        return OutputFormat::Text;
    if (name == u"csv")
        return OutputFormat::Csv;
    if (name == u"csv-excel")
        return OutputFormat::SpreadsheetCsv;
    if (name == u"jsonl")
        return OutputFormat::Jsonl;
    return std::nullopt;
}

std::unique_ptr<LogEncoder> makeLogEncoder(OutputFormat format, const QString &listSeparator)
{
    switch (format) {
    case OutputFormat::Text: return std::make_unique<TextEncoder>();
    case OutputFormat::Csv: return std::make_unique<CsvEncoder>(QStringLiteral(","), false);
    case OutputFormat::SpreadsheetCsv: return std::make_unique<CsvEncoder>(listSeparator, true);
    case OutputFormat::Jsonl: return std::make_unique<JsonlEncoder>();
    }
    // Reached only by a value that is none of the enumerators; it gets the text form, so the
    // result is never null.
    return std::make_unique<TextEncoder>();
}

void writeKeptRun(LogEncoder &encoder, qsizetype findingCount,
                  const std::function<check::Finding(qsizetype)> &findingAt, const check::RunOutcome *runEnd,
                  const std::function<void(QByteArrayView)> &write)
{
    // In batches such as a run tells them: a million findings never stand
    // in memory as lines or bytes all at once.
    constexpr qsizetype kBatch = 8192;
    // An encoder returns no bytes for an event its form has nothing to say about, such as begin()
    // for text. Those are dropped here, so the callback is never given an empty view.
    auto writeSome = [&write](const QByteArray &bytes) {
        if (!bytes.isEmpty())
            write(bytes);
    };
    writeSome(encoder.begin());
    QList<check::Finding> batch;
    batch.reserve(std::min(findingCount, kBatch));
    for (qsizetype i = 0; i < findingCount; ++i) {
        batch << findingAt(i);
        // A batch goes out when it is full or when the last finding is in it: 20000 findings leave
        // as 8192, 8192 and 3616. With no findings the loop does not run at all, and a CSV output
        // is just its header.
        if (batch.size() == kBatch || i + 1 == findingCount) {
            writeSome(encoder.findings(batch));
            batch.clear();
        }
    }
    if (runEnd)
        writeSome(encoder.runEnded(*runEnd));
}

QString csvField(const QString &text, const QString &separator)
{
    // contains() is true for an empty string in any text, so without the first test an empty
    // separator would put quotes around every field.
    const bool quote = (!separator.isEmpty() && text.contains(separator)) || text.contains(u'"') ||
                       text.contains(u'\r') || text.contains(u'\n');
    if (!quote)
        return text;
    // Inner quotes are doubled before the outer pair is added; in the other order the outer pair
    // would be doubled too. The text a"b becomes "a""b".
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

}  // namespace report
