/*
 * Hands out one encoder, toAnsiCodePage, whatever the settings file's encoding.
 */
#include "platform/client_text.h"

#include "platform/os.h"

namespace platform {

ClientTextEncoder olderClientTextEncoder(TextEncoding)
{
    return &toAnsiCodePage;
}

}  // namespace platform
