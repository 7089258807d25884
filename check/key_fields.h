#pragma once

#include "check/finding.h"

#include <QString>

namespace check {

// The column that identifies a row beside its key, where the table has it.
extern const QString kAktid;

// Up to three columns that identify a reported row, from the key-field list
// ("A;B;C"): one column stays as spelled, two or more give the first two
// upper-cased; then "AKTID" (when the dataset has such a field and neither
// key field is exactly "AKTID") goes to the first empty place.
KeyNames chooseKeyFields(const QString &keyFieldList, bool hasAktidField);

}  // namespace check
