#include "platform/regional_settings.h"

namespace platform {

// The regional settings here come from the environment's LC_* variables,
// which nobody can change from outside a running program.
void watchRegionalSettings(QCoreApplication &) {}

}  // namespace platform
