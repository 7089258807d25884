#pragma once

#include "app/application.h"
#include "platform/application_title.h"
#include "tests/window/gui_support.h"

namespace apptest {

// The program's own application object, with its title, for every test here.
inline void ensureProgramApplication()
{
    guitest::ensureApplication([](int &argc, char **argv) { return new app::Application(argc, argv); });
    platform::setApplicationTitle(QStringLiteral("TovekExport Betalningar"));
}

}  // namespace apptest
