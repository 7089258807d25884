#include "platform/os.h"

#include <clocale>
#include <cstring>

#include <langinfo.h>

namespace platform {

void useUtf8ForFileNames()
{
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0)
        return;
    // Keep the user's character set when it is UTF-8 under another name.
    if (std::setlocale(LC_CTYPE, "") && std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0)
        return;
    std::setlocale(LC_CTYPE, "C.UTF-8");
}

}  // namespace platform
