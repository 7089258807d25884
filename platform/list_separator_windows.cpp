#include "platform/list_separator.h"

#include <windows.h>

#include <iterator>

namespace platform {

// The setting as it is at the call, the user's own change included; Excel
// reads a CSV file with it.
QString listSeparator()
{
    wchar_t separator[8];
    const int length = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SLIST, separator, int(std::size(separator)));
    if (length <= 1)
        return QStringLiteral(",");
    return QString::fromWCharArray(separator, length - 1);
}

}  // namespace platform
