#pragma once

#include <QString>

namespace platform {

// The caption of the program's message boxes. Kept apart from Qt's
// application display name, which Qt on Linux appends to every window title.
QString applicationTitle();
void setApplicationTitle(const QString &title);

}  // namespace platform
