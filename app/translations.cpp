#include "app/translations.h"

#include "app/swedish_qt_texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace app {

bool installQtTranslations(QCoreApplication &application, const QLocale &locale)
{
    return installQtTranslations(application, locale, QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

bool installQtTranslations(QCoreApplication &application, const QLocale &locale, const QString &folder)
{
    auto *translator = new QTranslator(&application);
    // "qt" loads qtbase and the other modules' catalogues the locale has.
    const bool catalogue = translator->load(locale, QStringLiteral("qt"), QStringLiteral("_"), folder);
    if (catalogue)
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
    // Installed last, asked first: what Debian's catalogue leaves in English,
    // and without the catalogue the texts the program's dialogs show.
    const bool swedish = locale.language() == QLocale::Swedish;
    if (swedish)
        QCoreApplication::installTranslator(new SwedishQtTexts(&application));
    return catalogue || swedish;
}

}  // namespace app
