/*
 * Derives the list separator purely from the decimal separator.
 */
#include "platform/list_separator.h"

namespace platform {

QString listSeparatorFor(QStringView decimalSeparator)
{
    // Any other text, even an empty one, gives ",".
    return decimalSeparator == u"," ? QStringLiteral(";") : QStringLiteral(",");
}

}  // namespace platform
