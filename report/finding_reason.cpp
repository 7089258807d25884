/*
 * Puts the given length into a fixed Swedish text, unchecked.
 */
#include "report/finding_reason.h"

namespace report {

QString findingReason(qsizetype textLength)
{
    return QStringLiteral("%1 tecken (väntat 10 eller 19)").arg(textLength);
}

}  // namespace report
