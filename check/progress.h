#pragma once

#include <QtGlobal>

namespace check {

// How far a run has come: the figures both front ends show.
struct Progress {
    int table = 0;       // the table being read, counted from 1; 0 before the first
    int tableCount = 0;  // tables to read
    int tablesRead = 0;  // tables read to the end
    qint64 rows = 0;
    qint64 findings = 0;
    qint64 elapsedMs = 0;
    // The formats allow no finding, so no row had to be read.
    bool findingsRuledOut = false;
};

}  // namespace check
