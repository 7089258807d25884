#pragma once

#include <QString>

#include <vector>

namespace check {

// Which parts of the regional formats make a run's findings: most findings
// come from the formats (an hour without a leading zero, a two-digit year, a
// month name), not from the data.
struct Diagnosis {
    struct Cause {
        bool timeFormat = false;   // the long time format, else the short date format
        QString format;            // the whole format, as the user has it
        QString token;             // "h", "yy", "MMMM"; for the format's fixed text, that text
        bool fixedText = false;    // the cause is the format's fixed text, not a token
        std::vector<int> lengths;  // characters it gives in the findings, ascending
        qint64 findings = 0;       // findings whose text it makes longer or shorter than the standard's
    };
    std::vector<Cause> causes;  // most findings first
    qint64 findings = 0;
    // Findings that would still be findings under the suite's standard
    // formats, "yyyy-MM-dd" and "HH:mm:ss".
    qint64 standardFindings = 0;
};

// The suite's standard formats, under which no value's text has an
// unexpected length.
inline const char kStandardDateFormat[] = "yyyy-MM-dd";
inline const char kStandardTimeFormat[] = "HH:mm:ss";

}  // namespace check
