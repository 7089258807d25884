/*
 * Builds the log's text: fixed-width header and finding lines, and the closing lines of a finished
 * run. FindingLines remembers the table of the last finding between calls, so a run's findings can
 * come one by one or in batches of any size. They must come grouped by table: a table that returns
 * after another gets a second header.
 */
#include "report/finding_lines.h"

namespace report {

QStringList closingLines(const check::RunOutcome &outcome)
{
    if (outcome.status != check::RunOutcome::Status::Done)
        return {};
    QStringList lines{QStringLiteral("Klar.")};
    if (outcome.findings == 0)
        lines << QStringLiteral("Hittade inga felaktiga datum");
    return lines;
}

QString padField(const QString &text, int width)
{
    // Text that is too long is cut, so the columns stay aligned: at width 20, a name of 5
    // characters gets 15 blanks and one of 25 loses its last 5.
    if (text.size() < width)
        return text + QString(width - text.size(), u' ');
    return text.left(width);
}

namespace {
void appendPadded(QString &line, const QString &text, int width)
{
    if (text.size() >= width) {
        line += QStringView(text).left(width);
    } else {
        line += text;
        // The size already counts text: 21 characters and a text of 5 make 26, and the line grows
        // to 26 + 20 - 5 = 41.
        line.resize(line.size() + width - text.size(), u' ');
    }
}
}  // namespace

QString headerLine(const QString &tableName, const check::KeyNames &keyNames)
{
    return padField(tableName, kFieldWidth) + u' ' + padField(keyNames[0], kFieldWidth) + u' ' +
           padField(keyNames[1], kFieldWidth) + u' ' + padField(keyNames[2], kFieldWidth);
}

// Built in one piece: a run with many findings makes one line per finding,
// and a temporary text per field and per joint used to cost more than the line.
QString findingLine(const QString &value1, const QString &value2, const QString &value3, const QString &fieldName,
                    const QString &valueText)
{
    QString line;
    // The exact length: 20 blanks, three times 21 and one blank make 84, then the name, "=" and
    // the value.
    line.reserve(4 * (kFieldWidth + 1) + fieldName.size() + 1 + valueText.size());
    line.resize(kFieldWidth, u' ');
    for (const QString *value : {&value1, &value2, &value3}) {
        line += u' ';
        appendPadded(line, *value, kFieldWidth);
    }
    line += u' ';
    line += fieldName;
    line += u'=';
    line += valueText;
    return line;
}

// More than a test: it also stores the new name, so asking twice about the same finding gives
// false the second time. As table_ starts empty, a first finding with an empty table name gets no
// header.
bool FindingLines::beginsTable(const check::Finding &finding)
{
    if (finding.table == table_)
        return false;
    table_ = finding.table;
    return true;
}

void FindingLines::append(const check::Finding &finding, QStringList &lines)
{
    if (beginsTable(finding))
        lines << headerLine(finding.table, finding.keyNames);
    lines << findingLine(finding.keyValues[0], finding.keyValues[1], finding.keyValues[2], finding.column,
                         finding.text);
}

void FindingLines::append(const QList<check::Finding> &findings, QStringList &lines)
{
    for (const check::Finding &finding : findings)
        append(finding, lines);
}

}  // namespace report
