#pragma once

#include "db/date_time_value.h"
#include "db/field_type.h"

#include <QString>

#include <ibase.h>

#include <cstring>

namespace db {

class Dataset;

// One column of an open dataset, reading the value of the current row
// straight from the dataset's row buffer.
class Field {
public:
    FieldType dataType() const { return type_; }
    const QString &fieldName() const { return name_; }
    // The table and column the value comes from, as the server describes them.
    const QString &originTable() const { return table_; }
    const QString &originColumn() const { return column_; }

    bool isNull() const { return (var_->sqltype & 1) && *var_->sqlind == -1; }

    // The value as text: numbers in the general format with the process
    // decimal separator, text without trailing blanks, dates and times as
    // the dataset's renderer writes them, NULL as the empty text.
    QString asString() const;

    // For date, time and date-time fields; a time has the stored day 0.
    DateTimeValue asDateTimeValue() const;

    // The stored parts of a date-time value, for readers that take it apart themselves.
    StoredTimestamp storedTimestamp() const
    {
        ISC_TIMESTAMP value;
        std::memcpy(&value, var_->sqldata, sizeof value);
        return {value.timestamp_date, value.timestamp_time};
    }

private:
    friend class Dataset;
    Field(const Dataset &dataset, const XSQLVAR &var, FieldType type, QString name, QString table, QString column)
        : dataset_(&dataset), var_(&var), type_(type), name_(std::move(name)), table_(std::move(table)),
          column_(std::move(column))
    {
    }
    template <typename T>
    T read() const
    {
        T value;
        std::memcpy(&value, var_->sqldata, sizeof value);
        return value;
    }
    QString textValue() const;
    QString numberValue() const;

    const Dataset *dataset_;
    const XSQLVAR *var_;
    FieldType type_;
    QString name_;
    QString table_;
    QString column_;
};

}  // namespace db
