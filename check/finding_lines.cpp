/*
 * Builds text lines that list findings in columns. chooseKeyFields picks up to three key names
 * from a semicolon list, headerLine prints them after the table name, and findingLine prints a
 * row's three values beneath them. Both lines pad through padField to kFieldWidth with one blank
 * between, so a change to one layout must be made in the other.
 */
#include "check/finding_lines.h"

namespace check {

namespace {
const QString kAktid = QStringLiteral("AKTID");
}

QString upperCased(const QString &text)
{
    // QString::toUpper applies full case mapping ("ß" becomes "SS"), which
    // would change a name's width; the simple mapping keeps one for one.
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A surrogate without its partner takes the else branch and stays a single unit.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            const char32_t upper = QChar::toUpper(QChar::surrogateToUcs4(c, text.at(i + 1)));
            out += QChar(QChar::highSurrogate(upper));
            out += QChar(QChar::lowSurrogate(upper));
            ++i;
        } else {
            out += QChar(QChar::toUpper(c.unicode()));
        }
    }
    return out;
}

// With hasAktidField, "a;b;c" gives A, B and AKTID, as text after the second semicolon is dropped;
// "id" gives id and AKTID.
KeyFields chooseKeyFields(const QString &keyFieldList, bool hasAktidField)
{
    KeyFields keys;
    const qsizetype firstSemicolon = keyFieldList.indexOf(u';');
    if (firstSemicolon < 0) {
        keys.first = keyFieldList;
    } else {
        keys.first = upperCased(keyFieldList.left(firstSemicolon));
        const QString rest = keyFieldList.mid(firstSemicolon + 1);
        const qsizetype secondSemicolon = rest.indexOf(u';');
        keys.second = upperCased(secondSemicolon < 0 ? rest : rest.left(secondSemicolon));
    }
    if (keys.first != kAktid && keys.second != kAktid && hasAktidField) {
        if (keys.first.isEmpty())
            keys.first = kAktid;
        else if (keys.second.isEmpty())
            keys.second = kAktid;
        else
            keys.third = kAktid;
    }
    return keys;
}

QString padField(const QString &text, int width)
{
    // Exactly width characters come back: longer text loses its end.
    if (text.size() < width)
        return text + QString(width - text.size(), u' ');
    return text.left(width);
}

QString headerLine(const QString &tableName, const KeyFields &keys)
{
    return padField(tableName, kFieldWidth) + u' ' + padField(keys.first, kFieldWidth) + u' ' +
           padField(keys.second, kFieldWidth) + u' ' + padField(keys.third, kFieldWidth);
}

// The first field is blank where the header has the table name; fieldName and valueText are not
// padded.
QString findingLine(const QString &value1, const QString &value2, const QString &value3, const QString &fieldName,
                    const QString &valueText)
{
    return padField(QString(), kFieldWidth) + u' ' + padField(value1, kFieldWidth) + u' ' +
           padField(value2, kFieldWidth) + u' ' + padField(value3, kFieldWidth) + u' ' + fieldName + u'=' +
           valueText;
}

}  // namespace check
