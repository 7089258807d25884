#pragma once

class QCoreApplication;

namespace platform {

// Sends the application object a QEvent::LocaleChange whenever the system
// announces a change of the user's regional settings, so that the formats
// are read again. Where the system announces nothing to a running program,
// this does nothing.
void watchRegionalSettings(QCoreApplication &application);

}  // namespace platform
