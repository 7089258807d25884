#pragma once

#include <QString>

namespace report {

// Why a value is reported, from the length of its text: "18 tecken (väntat
// 10 eller 19)". The lengths a value may have are those of a date alone and
// of a date with its time under the suite's formats.
QString findingReason(qsizetype textLength);

}  // namespace report
