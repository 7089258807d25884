/*
 * Renders date and time values as zero-padded numeric text, so 5 March 2024 at 7:08:09 gives
 * "2024-03-05 07:08:09"; a value without a time of day gives the date alone.
 */
#include "db/date_time_renderer.h"

namespace db {

namespace {

class IsoRenderer final : public DateTimeRenderer {
public:
    QString dateTimeText(const DateTimeValue &value) const override
    {
        return value.hasTimeOfDay() ? dateText(value) + u' ' + timeText(value) : dateText(value);
    }
    QString dateText(const DateTimeValue &value) const override
    {
        return QStringLiteral("%1-%2-%3")
            .arg(value.year, 4, 10, QLatin1Char('0'))
            .arg(value.month, 2, 10, QLatin1Char('0'))
            .arg(value.day, 2, 10, QLatin1Char('0'));
    }
    QString timeText(const DateTimeValue &value) const override
    {
        return QStringLiteral("%1:%2:%3")
            .arg(value.hour, 2, 10, QLatin1Char('0'))
            .arg(value.minute, 2, 10, QLatin1Char('0'))
            .arg(value.second, 2, 10, QLatin1Char('0'));
    }
};

}  // namespace

const DateTimeRenderer &isoDateTimeRenderer()
{
    // Built once, on the first call, even when several threads make it together; callers share
    // this instance by reference.
    static const IsoRenderer renderer;
    return renderer;
}

}  // namespace db
