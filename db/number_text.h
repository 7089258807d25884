#pragma once

#include <QChar>
#include <QString>

#include <cstdint>

namespace db {

// The general number format of the suite's platform with 15 significant
// digits: fixed notation while the value has at most 15 digits before the
// point and is at least 0.00001, scientific ("1.5E20", "1E-7") otherwise; no
// digit grouping, no trailing zeros in the fraction.
QString formatGeneral(double value, QChar decimalSeparator);

// The same format for an exact scaled integer (NUMERIC and DECIMAL columns):
// the value is unscaled * 10^scale, scale <= 0. Rounds the 15th significant
// digit half away from zero, on the exact decimal value.
QString formatScaled(std::int64_t unscaled, int scale, QChar decimalSeparator);

}  // namespace db
