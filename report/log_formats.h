#pragma once

#include "report/finding.h"

#include <QByteArray>
#include <QStringList>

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
// bytes to append to the output.
class LogEncoder {
public:
    virtual ~LogEncoder() = default;
    virtual QByteArray begin() { return {}; }
    virtual QByteArray findings(const QList<Finding> &) { return {}; }
    virtual QByteArray logLines(const QStringList &) { return {}; }
    virtual QByteArray end(const RunSummary &) { return {}; }
};

std::unique_ptr<LogEncoder> makeLogEncoder(OutputFormat format);

// One field of a CSV record: quoted when it holds a comma, a quote, a
// carriage return or a line feed, with quotes doubled (RFC 4180).
QString csvField(const QString &text);

}  // namespace report
