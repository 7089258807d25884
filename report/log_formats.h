#pragma once

#include "check/finding.h"
#include "check/run_outcome.h"
#include "report/run_summary.h"

#include "platform/list_separator.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace report {

// The forms a run is written in: the command line writes each, "Spara logg"
// the text and the spreadsheet's CSV.
enum class OutputFormat {
    Text,  // the log's lines exactly as "Spara logg" saves them
    Csv,   // UTF-8, RFC 4180, a header row, one record per finding: for scripts
    // The same records as a spreadsheet opens them with a double click: the
    // user's list separator between the fields, UTF-8 with a byte-order mark
    // (without one Excel reads the file in the ANSI code page).
    SpreadsheetCsv,
    Jsonl,  // UTF-8, one JSON object per finding, then one summary object
};

// The format named on the command line ("text", "csv", "csv-excel",
// "jsonl"), if any.
std::optional<OutputFormat> outputFormatNamed(const QString &name);

// Turns a run's events into the bytes of one format; each call returns the
// bytes to append to the output. One encoder for one run.
class LogEncoder {
public:
    virtual ~LogEncoder() = default;
    virtual QByteArray begin() { return {}; }
    // The run's findings as the check tells them, a table's one after another.
    virtual QByteArray findings(const QList<check::Finding> &) { return {}; }
    // The check has ended the run as the outcome tells: for the log, its
    // closing lines where it read every table.
    virtual QByteArray runEnded(const check::RunOutcome &) { return {}; }
    // What the run amounts to, as the front end shows it.
    virtual QByteArray end(const RunSummary &) { return {}; }
};

// listSeparator separates the fields of SpreadsheetCsv.
std::unique_ptr<LogEncoder> makeLogEncoder(OutputFormat format,
                                           const QString &listSeparator = platform::listSeparator());

// A run that a front end keeps, written whole as the command line writes the
// same run while it goes: the format's beginning, the findings in order,
// then, where the run has ended (runEnd not null), its end, which gives the
// log its closing lines. What "Spara logg" writes.
void writeKeptRun(LogEncoder &encoder, qsizetype findingCount,
                  const std::function<check::Finding(qsizetype)> &findingAt, const check::RunOutcome *runEnd,
                  const std::function<void(QByteArrayView)> &write);

// One field of a CSV record: quoted when it holds the separator, a quote, a
// carriage return or a line feed, with quotes doubled (RFC 4180's rule,
// with a comma as the separator).
QString csvField(const QString &text, const QString &separator = QStringLiteral(","));

}  // namespace report
