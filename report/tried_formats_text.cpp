/*
 * Builds the texts for a run made with formats other than the user's own.
 */
#include "report/tried_formats_text.h"

namespace report {

namespace {

QString fileNamePart(const QString &format)
{
    QString part = format;
    for (QChar &c : part) {
        // "HH:mm:ss" becomes "HH.mm.ss" and "dd/MM/yyyy" becomes "dd-MM-yyyy"; the length stays
        // the same.
        if (c == u':')
            c = u'.';
        else if (c.unicode() < 0x20 || QStringView(u"\\/*?\"<>|").contains(c))
            c = u'-';
    }
    return part;
}

}  // namespace

QString triedFormatsText(const TriedFormats &formats)
{
    return QStringLiteral("Med andra format än dina: \"%1\" och \"%2\"").arg(formats.shortDate, formats.longTime);
}

QString triedFormatsFileName(const TriedFormats &formats)
{
    // One arg call fills both places at once, so a "%2" typed in the first format stays as text.
    return QStringLiteral("datumkontroll med %1 och %2.txt")
        .arg(fileNamePart(formats.shortDate), fileNamePart(formats.longTime));
}

QString regionalSettingsChangedText()
{
    return QStringLiteral("Regionsinställningarna har ändrats: kör igen för att se datumen med de nya formaten.");
}

}  // namespace report
