#include "app/standard_streams.h"

#include "platform/os.h"

namespace app {

void printTo(std::FILE *stream, const QString &text)
{
    platform::writeText(stream, text);
}

}  // namespace app
