#pragma once

#include <QString>
#include <QStringList>

namespace report {

// The column a row's finding line shows beside its key, where the table has it.
extern const QString kAktid;

// The log's last lines of a run that read every table: "Klar.", then
// "Hittade inga felaktiga datum" when it found nothing.
QStringList closingLines(qint64 findings);

// Up to three columns that identify a reported row: the first two key
// columns, and AKTID where the table has it and the key does not.
struct KeyFields {
    QString first;
    QString second;
    QString third;
};

// From the key-field list ("A;B;C"): one column stays as spelled, two or more
// give the first two upper-cased; then "AKTID" (when the dataset has such a
// field and neither key field is exactly "AKTID") goes to the first empty place.
KeyFields chooseKeyFields(const QString &keyFieldList, bool hasAktidField);

// Every character with a single upper-case form upper-cased, one for one.
QString upperCased(const QString &text);

// Fixed-width fields of the log lines.
constexpr int kFieldWidth = 20;
QString padField(const QString &text, int width);

// Table name and the three key-field names, each 20 wide, joined by blanks (83 characters).
QString headerLine(const QString &tableName, const KeyFields &keys);
// 20 blanks and the three key values, each 20 wide, joined by blanks, then
// a blank, the field name, "=" and the value text.
QString findingLine(const QString &value1, const QString &value2, const QString &value3, const QString &fieldName,
                    const QString &valueText);

}  // namespace report
