#pragma once

#include "tests/support/swedish_formats.h"
#include "tests/support/test_database.h"

namespace guitest {

// The formats of the runs in the window tests: ISO dates and hours without
// a leading zero, so a time before ten o'clock gives 18 characters, a finding.
struct TestFormats : fbtest::ScopedFormats {
    TestFormats() : fbtest::ScopedFormats(fbtest::swedishFormats(false)) {}
};

// Table BIG with rows 0 to rows - 1, each with one finding at 09:30.
inline void fillWithFindings(fbtest::TestDatabase &database, int rows)
{
    database.execute({
        "create table BIG (ID integer not null primary key, D date)",
        QStringLiteral("execute block as declare i integer = 0; begin while (i < %1) do begin "
                       "insert into BIG values (:i, '2014-06-05 09:30:00'); i = i + 1; end end")
            .arg(rows),
    });
    database.disconnect();
}

}  // namespace guitest
