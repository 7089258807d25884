#include "app/translations.h"

#include "app/swedish_qt_texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace app {

bool installQtTranslations(QCoreApplication &application, const QLocale &locale)
{
    auto *translator = new QTranslator(&application);
    // "qt" loads qtbase and the other modules' catalogues the locale has.
    if (!translator->load(locale, QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    // Installed last, asked first: what Debian's catalogue leaves in English.
    if (locale.language() == QLocale::Swedish)
        QCoreApplication::installTranslator(new SwedishQtTexts(&application));
    return true;
}

}  // namespace app
