/*
 * Tests each character against ASCII ranges, so an empty name or one with an accented capital is
 * refused.
 */
#include "check/table_name_rule.h"

namespace check {

bool isPlainTableName(const QString &name)
{
    if (name.isEmpty() || name.at(0) < u'A' || name.at(0) > u'Z')
        return false;
    for (const QChar c : name) {
        const bool allowed = (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'$';
        if (!allowed)
            return false;
    }
    return true;
}

}  // namespace check
