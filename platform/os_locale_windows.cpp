#include "platform/os.h"

namespace platform {

// The client library here converts file names with the system's code page
// functions, not through the C library's locale: there is nothing to fix.
void useUtf8ForFileNames() {}

}  // namespace platform
