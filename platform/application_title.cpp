#include "platform/application_title.h"

namespace platform {
namespace {

// Only the one GUI thread reads or writes it.
QString &title()
{
    static QString value;
    return value;
}

}  // namespace

QString applicationTitle()
{
    return title();
}

void setApplicationTitle(const QString &value)
{
    title() = value;
}

}  // namespace platform
