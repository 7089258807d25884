#pragma once

#include <QString>

#include <vector>

namespace report {

// Which parts of the regional formats make a run's findings: most findings
// come from the formats (an hour without a leading zero, a two-digit year, a
// month name), not from the data.
struct Diagnosis {
    struct Cause {
        bool timeFormat = false;  // the long time format, else the short date format
        QString format;           // the whole format, as the user has it
        QString token;            // "h", "yy", "MMMM"; for the format's fixed text, that text
        bool fixedText = false;   // the cause is the format's fixed text, not a token
        std::vector<int> lengths;  // characters it gives in the findings, ascending
        qint64 findings = 0;       // findings whose text it makes longer or shorter than the standard's
    };
    std::vector<Cause> causes;  // most findings first
    qint64 findings = 0;
    // Findings that would still be findings under the suite's standard
    // formats, "yyyy-MM-dd" and "HH:mm:ss".
    qint64 standardFindings = 0;
};

// The standard formats as the texts name them.
inline const char kStandardDateFormat[] = "yyyy-MM-dd";
inline const char kStandardTimeFormat[] = "HH:mm:ss";

// For the window: which part of which format gives what, and whether the
// standard formats would give none; empty without findings.
QString diagnosisText(const Diagnosis &diagnosis);

}  // namespace report
