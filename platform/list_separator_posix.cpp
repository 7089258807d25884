#include "platform/list_separator.h"

#include <QLocale>

namespace platform {

// The locale names no list separator here; its numbers tell which one a
// spreadsheet of that locale expects.
QString listSeparator()
{
    return listSeparatorFor(QLocale::system().decimalPoint());
}

}  // namespace platform
