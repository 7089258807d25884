#pragma once

class QCoreApplication;
class QLocale;

namespace app {

// Qt's own texts (the standard dialogs' buttons and labels, "Spara",
// "Avbryt", "Leta i") in the language of the locale, where Qt has them
// (Debian's qt6-translations-l10n), for Swedish completed by
// SwedishQtTexts. False when there are none for the language.
bool installQtTranslations(QCoreApplication &application, const QLocale &locale);

}  // namespace app
