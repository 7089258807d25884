#pragma once

#include "report/diagnosis.h"

#include <QList>
#include <QMetaType>
#include <QString>

#include <array>

namespace report {

// One value the check reports, with what identifies its row.
struct Finding {
    QString table;
    // Up to three columns that identify the row (empty names are unused),
    // as the log's FÄLT1 to FÄLT3 show them, and the row's values of them.
    std::array<QString, 3> keyNames;
    std::array<QString, 3> keyValues;
    QString column;
    // The value's text under the regional formats, as the log shows it.
    QString text;
    // The stored value in ISO 8601 ("2014-06-05T09:30:00", a fraction of a
    // second where one is stored), whatever the regional formats are.
    QString stored;
};

// What a run amounts to, for the summary of the machine-readable formats.
struct RunSummary {
    QString database;
    QString dateFormat;
    QString timeFormat;
    int tableCount = 0;  // tables to read
    int tablesRead = 0;
    qint64 rows = 0;
    qint64 findings = 0;
    double seconds = 0;
    QString outcome;  // "done", "stopped" or "failed"
    QString error;    // the error's text when failed
    // Why no row was read, where the formats rule out every finding; else empty.
    QString note;
    Diagnosis diagnosis;  // which parts of the formats make the findings
};

}  // namespace report

Q_DECLARE_METATYPE(report::Finding)
