#pragma once

#include "platform/format_settings.h"

class QCoreApplication;

namespace platform {

// The user's regional patterns and names as the system has them at the
// moment of the call: a changed single pattern and a whole other locale
// (another Format chosen in the system's settings) alike, where the system
// lets a running program see such changes.
LocalePatterns userLocalePatterns();

// Sends the application object a QEvent::LocaleChange whenever the system
// announces a change of the user's regional settings, so that the formats
// are read again (reloadFormatSettings). Where the system announces nothing
// to a running program, this does nothing.
void watchRegionalSettings(QCoreApplication &application);

}  // namespace platform
