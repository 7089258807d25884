#include "window/window_fonts.h"

#include <QStringList>

namespace window {
namespace {

// Fontconfig usually maps these names itself (Liberation Mono is Courier
// New's metric twin); the substitutes cover systems where it does not.
// Liberation Sans comes closest to Tahoma's widths at this size.
void installSubstitutes()
{
    static const bool installed = [] {
        QFont::insertSubstitutions(QStringLiteral("Courier New"),
                                   {QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono")});
        QFont::insertSubstitutions(QStringLiteral("Tahoma"),
                                   {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
        return true;
    }();
    (void)installed;
}

QFont pixelFont(const QString &family, QFont::StyleHint hint)
{
    installSubstitutes();
    QFont font(family);
    font.setStyleHint(hint);
    font.setPixelSize(11);
    // Whole-pixel advances, as the system that laid out these windows draws
    // them: the fixed font then has 7-pixel cells and the 100-character
    // heading is 700 pixels wide.
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

}  // namespace

QFont windowFont()
{
    return pixelFont(QStringLiteral("Tahoma"), QFont::SansSerif);
}

QFont boldWindowFont()
{
    QFont font = windowFont();
    font.setBold(true);
    return font;
}

QFont fixedFont()
{
    return pixelFont(QStringLiteral("Courier New"), QFont::Monospace);
}

}  // namespace window
