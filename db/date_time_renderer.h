#pragma once

#include "db/date_time_value.h"

#include <QString>

namespace db {

// Turns date and time values into text. The layer knows no regional formats:
// whoever reads through a dataset can plug in its own rendering.
class DateTimeRenderer {
public:
    virtual ~DateTimeRenderer() = default;
    virtual QString dateTimeText(const DateTimeValue &value) const = 0;
    virtual QString dateText(const DateTimeValue &value) const = 0;
    virtual QString timeText(const DateTimeValue &value) const = 0;
};

// ISO 8601 ("2014-06-05 13:45:07", the date alone at midnight): the rendering
// of a dataset that has none of its own.
const DateTimeRenderer &isoDateTimeRenderer();

}  // namespace db
