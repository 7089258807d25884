/*
 * Chooses a stateless encoder by the settings file's encoding, UTF-8 unless Windows-1252.
 */
#include "platform/client_text.h"

namespace platform {

ClientTextEncoder olderClientTextEncoder(TextEncoding settingsEncoding)
{
    // toWindows1252 takes a QStringView, so a captureless lambda fits it to the pointer type.
    if (settingsEncoding == TextEncoding::Windows1252)
        return [](const QString &text) { return toWindows1252(text); };
    return [](const QString &text) { return text.toUtf8(); };
}

}  // namespace platform
