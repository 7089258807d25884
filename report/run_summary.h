#pragma once

#include "check/diagnosis.h"
#include "report/format_origin.h"

#include <QString>
#include <QStringList>

namespace report {

// What a run amounts to, for the summary of the machine-readable formats.
struct RunSummary {
    QString database;
    QString settingsFile;  // the settings file read, in the system's notation
    QString dateFormat;
    QString timeFormat;
    int tableCount = 0;  // tables to read
    int tablesRead = 0;
    QStringList skippedTables;  // left out by rule: a "$" in the name
    qint64 rows = 0;
    qint64 findings = 0;
    double seconds = 0;
    QString outcome;  // "done", "stopped" or "failed"
    QString error;    // the error's text when failed
    // Why no row was read, where the formats rule out every finding; else empty.
    QString note;
    check::Diagnosis diagnosis;  // which parts of the formats make the findings
    FormatOrigin formatOrigin;   // where the formats come from
};

}  // namespace report
