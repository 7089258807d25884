#pragma once

#include "db/date_time_value.h"

#include <QMetaType>
#include <QString>

#include <array>
#include <compare>
#include <cstdint>

namespace check {

// A date-time value as the database stores it and the client hands it
// over: a day count and a time of day, whatever the column's type.
struct StoredValue {
    std::int32_t days = 0;   // since 17 November 1858
    std::uint32_t time = 0;  // ten-thousandths of a second since midnight

    db::DateTimeValue parts() const { return db::decodeTimestamp(days, time); }
    // "2014-06-05T09:30:00", a fraction of a second where one is stored.
    QString isoText() const { return db::isoText(days, time); }

    // Earlier values first.
    friend auto operator<=>(const StoredValue &, const StoredValue &) = default;
};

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
    // The value as stored, whatever the regional formats are.
    StoredValue stored;
};

}  // namespace check

Q_DECLARE_METATYPE(check::Finding)
