#pragma once

#include "check/date_time_format.h"
#include "check/date_time_text.h"
#include "check/diagnosis.h"
#include "check/finding.h"
#include "platform/format_settings.h"

#include <QList>
#include <QString>

#include <vector>

namespace check {

// Works out which tokens of the regional formats make the findings, from
// the formats and the findings' stored values alone: no second look at the
// database. Each token of the formats is measured on the finding's value
// and held against the width that the standard formats ("yyyy-MM-dd",
// "HH:mm:ss") give the same part; a token that gives another width (an "h"
// that writes 9 as one digit, a "yy", a month name) is a cause of that
// finding, as is fixed text of another length than the standard's.
class FormatDiagnosis {
public:
    explicit FormatDiagnosis(const platform::FormatSettings &formats);
    ~FormatDiagnosis();
    FormatDiagnosis(const FormatDiagnosis &) = delete;
    FormatDiagnosis &operator=(const FormatDiagnosis &) = delete;

    void add(const Finding &finding);
    void add(const QList<Finding> &findings);

    Diagnosis result() const;

private:
    struct Token;
    struct Format {
        bool time = false;
        QString text;
        // The format as the check writes it, which measures each token.
        DateTimeFormat written;
        std::vector<Token> tokens;
        QString fixedText;
        int fixedLength = 0;
        std::vector<int> fixedLengthSeen;
        qint64 fixedFindings = 0;
    };
    static void tokenize(Format &format, const platform::FormatSettings &settings);
    void blame(Format &format, const db::DateTimeValue &value);

    Format date_;
    Format time_;
    DateTimeText standard_;
    qint64 findings_ = 0;
    qint64 standardFindings_ = 0;
};

}  // namespace check
