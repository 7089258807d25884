#pragma once

#include "check/finding.h"
#include "check/run_outcome.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace report {

// The log's last lines of a run that read every table: "Klar.", then
// "Hittade inga felaktiga datum" when it found nothing. None for a run that
// was stopped or failed.
QStringList closingLines(const check::RunOutcome &outcome);

// Fixed-width fields of the log lines.
constexpr int kFieldWidth = 20;
QString padField(const QString &text, int width);

// Table name and the three key-field names, each 20 wide, joined by blanks (83 characters).
QString headerLine(const QString &tableName, const check::KeyNames &keyNames);
// 20 blanks and the three key values, each 20 wide, joined by blanks, then
// a blank, the field name, "=" and the value text.
QString findingLine(const QString &value1, const QString &value2, const QString &value3, const QString &fieldName,
                    const QString &valueText);

// The log's lines of a run's findings as they come: each finding's line,
// after its table's header line where it is the first of its table. The
// check tells a table's findings one after another, so a table begins where
// the table name changes.
class FindingLines {
public:
    void append(const check::Finding &finding, QStringList &lines);
    void append(const QList<check::Finding> &findings, QStringList &lines);

private:
    bool beginsTable(const check::Finding &finding);

    QString table_;  // of the last finding
};

}  // namespace report
