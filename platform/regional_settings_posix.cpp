#include "platform/regional_settings.h"

#include <QLocale>

namespace platform {

// The regional settings here come from the environment's LC_* variables,
// which nobody can change from outside a running program; Qt reads them once.
LocalePatterns userLocalePatterns()
{
    return localePatterns(QLocale::system());
}

void watchRegionalSettings(QCoreApplication &) {}

}  // namespace platform
