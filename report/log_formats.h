#pragma once

#include "check/finding.h"
#include "check/run_outcome.h"
#include "report/run_summary.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace report {

// The forms the command line writes a run in.
enum class OutputFormat {
    Text,   // the log's lines exactly as "Spara logg" saves them
    Csv,    // UTF-8, RFC 4180, a header row, one record per finding
    Jsonl,  // UTF-8, one JSON object per finding, then one summary object
};

// The format named on the command line ("text", "csv", "jsonl"), if any.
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

std::unique_ptr<LogEncoder> makeLogEncoder(OutputFormat format);

// One field of a CSV record: quoted when it holds a comma, a quote, a
// carriage return or a line feed, with quotes doubled (RFC 4180).
QString csvField(const QString &text);

}  // namespace report
