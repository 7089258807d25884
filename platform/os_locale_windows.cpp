#include "platform/os.h"

namespace platform {

// The client library here takes file names in the ANSI code page, which
// toClientEncoding gives; there is no C library locale to fix.
void useUtf8ForFileNames() {}

}  // namespace platform
