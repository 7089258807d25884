#include "platform/regional_settings.h"

#include "platform/regional_formats.h"

#include <QLocale>
#include <QProcessEnvironment>

namespace platform {

// The regional settings here come from the environment's LC_* variables,
// which nobody can change from outside a running program; Qt reads them once.
LocalePatterns userLocalePatterns()
{
    return localePatterns(QLocale::system());
}

void watchRegionalSettings(QCoreApplication &) {}

RegionalFormatsSource regionalFormatsSource()
{
    RegionalFormatsSource source;
    source.kind = RegionalFormatsSource::Kind::Environment;
    const EnvironmentLocale locale = timeFormatsLocale(QProcessEnvironment::systemEnvironment());
    source.variable = locale.variable;
    source.value = locale.value;
    source.variables = timeFormatsLocaleVariables();
    return source;
}

// A program cannot change its parent's environment, which is where the
// formats are chosen.
bool openRegionalSettings()
{
    return false;
}

bool hasRegionalSettingsPage()
{
    return false;
}

}  // namespace platform
