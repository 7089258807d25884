#pragma once

namespace db {

// Field data types, numbered as in the suite's original data-access library so
// that values logged or compared elsewhere keep their meaning.
enum class FieldType {
    Unknown = 0,
    String = 1,
    Smallint = 2,
    Integer = 3,
    Boolean = 5,
    Float = 6,
    Bcd = 8,
    Date = 9,
    Time = 10,
    DateTime = 11,
    Blob = 15,
    Memo = 16,
    Largeint = 25,
    Array = 27,
};

}  // namespace db
