#pragma once

#include <QMetaType>
#include <QString>

#include <array>

namespace check {

// The names of up to three columns that identify a row, in the order the
// log's FÄLT1 to FÄLT3 show them; an empty name is an unused place.
using KeyNames = std::array<QString, 3>;

// One value the check reports, with what identifies its row.
struct Finding {
    QString table;
    KeyNames keyNames;
    // The row's values of the key columns, place for place.
    std::array<QString, 3> keyValues;
    QString column;
    // The value's text under the regional formats.
    QString text;
    // The stored value in ISO 8601 ("2014-06-05T09:30:00", a fraction of a
    // second where one is stored), whatever the regional formats are.
    QString stored;
};

}  // namespace check

Q_DECLARE_METATYPE(check::Finding)
