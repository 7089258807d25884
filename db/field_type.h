#pragma once

namespace db {

// Field data types, numbered as in the suite's original data-access library so
// that values logged or compared elsewhere keep their meaning.
enum FieldType {
    ftUnknown = 0,
    ftString = 1,
    ftSmallint = 2,
    ftInteger = 3,
    ftBoolean = 5,
    ftFloat = 6,
    ftBCD = 8,
    ftDate = 9,
    ftTime = 10,
    ftDateTime = 11,
    ftBlob = 15,
    ftMemo = 16,
    ftLargeint = 25,
    ftArray = 27,
};

}  // namespace db
