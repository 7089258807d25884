/*
 * Formats doubles and scaled integers through one common form: a sign, significant digits without
 * trailing zeros, and a decimal exponent. Each public function reduces its input to at most 15
 * digits in its own way, and layOut then chooses the notation and places the separator. Zero, NaN
 * and the infinities return early because they do not fit that form.
 */
#include "db/number_text.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace db {

namespace {

constexpr int kPrecision = 15;

// digits: significant digits without leading or trailing zeros (non-empty);
// exponent: the number of digits before the decimal point (value = 0.digits * 10^exponent).
QString layOut(bool negative, std::string digits, int exponent, QChar separator)
{
    QString out;
    if (negative)
        out += u'-';
    // The exponent counts from 0.digits, one more than the printed power: 1E15 arrives as "1" with
    // exponent 16 and is the smallest power of ten written this way.
    if (exponent > kPrecision || exponent < -4) {
        out += QChar(digits[0]);
        if (digits.size() > 1) {
            out += separator;
            out += QString::fromLatin1(digits.data() + 1, qsizetype(digits.size() - 1));
        }
        out += u'E';
        out += QString::number(exponent - 1);
        return out;
    }
    // 0.00001 arrives as "1" with exponent -4: four zeros follow the separator, then the digit.
    if (exponent <= 0) {
        out += u'0';
        out += separator;
        out += QString(-exponent, u'0');
        out += QString::fromLatin1(digits.data(), qsizetype(digits.size()));
        return out;
    }
    if (int(digits.size()) <= exponent) {
        out += QString::fromLatin1(digits.data(), qsizetype(digits.size()));
        out += QString(exponent - int(digits.size()), u'0');
        return out;
    }
    out += QString::fromLatin1(digits.data(), exponent);
    out += separator;
    out += QString::fromLatin1(digits.data() + exponent, qsizetype(digits.size()) - exponent);
    return out;
}

void stripTrailingZeros(std::string &digits)
{
    // One digit must stay, since layOut reads digits[0] unconditionally.
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
}

}  // namespace

QString formatGeneral(double value, QChar decimalSeparator)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (value == 0)
        return QStringLiteral("0");
    // "%.14e" rounds the binary value correctly to 15 significant digits.
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.*e", kPrecision - 1, std::fabs(value));
    std::string text(buffer);
    const std::size_t e = text.find('e');
    // For 150 the text is 1.50000000000000e+02: dropping the point leaves 15 digits, and the
    // exponent becomes 2 + 1 = 3 to suit layOut.
    std::string digits = text.substr(0, 1) + text.substr(2, e - 2);
    const int exponent = std::stoi(text.substr(e + 1)) + 1;
    stripTrailingZeros(digits);
    return layOut(value < 0, std::move(digits), exponent, decimalSeparator);
}

QString formatScaled(std::int64_t unscaled, int scale, QChar decimalSeparator)
{
    // Without this return, zero with scale -2 would come out as 0.00.
    if (unscaled == 0)
        return QStringLiteral("0");
    const bool negative = unscaled < 0;
    // Magnitude as unsigned so that the most negative value has one too.
    std::uint64_t magnitude = negative ? 0 - std::uint64_t(unscaled) : std::uint64_t(unscaled);
    std::string digits = std::to_string(magnitude);
    // 12345 with scale -2 has exponent 5 - 2 = 3, which layOut turns into 123.45.
    int exponent = int(digits.size()) + scale;
    if (int(digits.size()) > kPrecision) {
        const bool roundUp = digits[kPrecision] >= '5';
        digits.resize(kPrecision);
        if (roundUp) {
            int i = kPrecision - 1;
            while (i >= 0 && digits[i] == '9')
                digits[i--] = '0';
            // The carry ran through all 15 nines: 9999999999999995 becomes 1 and fourteen zeros,
            // and the exponent rises from 16 to 17, giving 1E16.
            if (i < 0) {
                digits.insert(digits.begin(), '1');
                digits.pop_back();
                ++exponent;
            } else {
                ++digits[i];
            }
        }
    }
    stripTrailingZeros(digits);
    return layOut(negative, std::move(digits), exponent, decimalSeparator);
}

}  // namespace db
