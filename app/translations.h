#pragma once

class QCoreApplication;
class QLocale;
class QString;

namespace app {

// Qt's own texts (the standard dialogs' buttons and labels, "Spara",
// "Avbryt", "Leta i") in the language of the locale, where Qt has them
// (Debian's qt6-translations-l10n), for Swedish completed by
// SwedishQtTexts, which stand in alone where the catalogue is missing.
// False when there are none for the language.
bool installQtTranslations(QCoreApplication &application, const QLocale &locale);
// The same with Qt's catalogues looked for in folder.
bool installQtTranslations(QCoreApplication &application, const QLocale &locale, const QString &folder);

}  // namespace app
