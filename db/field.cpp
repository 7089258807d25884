/*
 * Turns the raw bytes of the current row's column into text or date parts. asString() settles NULL
 * first, then picks a reader by the SQL type with its lowest bit, the nullable mark, masked off.
 * Dates and times pass through asDateTimeValue() and on to the dataset's renderer. Values are read
 * through the descriptor's data pointer at each call, so the same field gives another result once
 * the row changes.
 */
#include "db/field.h"

#include "db/dataset.h"
#include "db/database_error.h"
#include "db/number_text.h"
#include "db/trailing_blanks.h"
#include "platform/format_settings.h"

namespace db {

QString Field::textValue() const
{
    const char *bytes = var_->sqldata;
    qsizetype length = var_->sqllen;
    // A VARCHAR begins with its own two-byte length; sqllen is only the largest size it can have.
    if ((var_->sqltype & ~1) == SQL_VARYING) {
        short stored;
        std::memcpy(&stored, bytes, sizeof stored);
        bytes += sizeof stored;
        length = stored;
    }
    QString text = dataset_->decodeText(bytes, length);
    return withoutTrailingBlanks(std::move(text));
}

QString Field::numberValue() const
{
    std::int64_t value = 0;
    switch (var_->sqltype & ~1) {
    case SQL_SHORT: value = read<std::int16_t>(); break;
    case SQL_LONG: value = read<std::int32_t>(); break;
    default: value = read<std::int64_t>(); break;
    }
    // The field's type decides here, not the SQL type, so an integer column marked Boolean gives
    // words.
    if (type_ == FieldType::Boolean)
        return value != 0 ? QStringLiteral("True") : QStringLiteral("False");
    if (var_->sqlscale == 0)
        return QString::number(value);
    // With scale -2 a stored 12345 comes out as 123.45, worked out on the integer without a detour
    // through double.
    return formatScaled(value, var_->sqlscale, platform::decimalSeparator());
}

QString Field::asString() const
{
    if (isNull())
        return {};
    const QChar separator = platform::decimalSeparator();
    switch (var_->sqltype & ~1) {
    case SQL_TEXT:
    case SQL_VARYING: return textValue();
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: return numberValue();
    case SQL_FLOAT: return formatGeneral(read<float>(), separator);
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return formatGeneral(read<double>(), separator);
    case SQL_BOOLEAN: return read<unsigned char>() ? QStringLiteral("True") : QStringLiteral("False");
    case SQL_TIMESTAMP: return dataset_->dateTimeRenderer().dateTimeText(asDateTimeValue());
    case SQL_TYPE_DATE: return dataset_->dateTimeRenderer().dateText(asDateTimeValue());
    case SQL_TYPE_TIME: return dataset_->dateTimeRenderer().timeText(asDateTimeValue());
    default: throw DatabaseError(QStringLiteral("Field '%1': values of this type are not read as text").arg(name_));
    }
}

// Does not test for NULL itself; asString() has done so before it calls.
DateTimeValue Field::asDateTimeValue() const
{
    switch (var_->sqltype & ~1) {
    case SQL_TIMESTAMP: {
        const StoredTimestamp stamp = storedTimestamp();
        return decodeTimestamp(stamp.days, stamp.time);
    }
    case SQL_TYPE_DATE: return decodeDate(read<ISC_DATE>());
    case SQL_TYPE_TIME: return decodeTimestamp(0, read<ISC_TIME>());
    default: throw DatabaseError(QStringLiteral("Field '%1' is not a date or time").arg(name_));
    }
}

}  // namespace db
