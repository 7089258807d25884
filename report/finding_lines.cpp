#include "report/finding_lines.h"

namespace report {

const QString kAktid = QStringLiteral("AKTID");

QStringList closingLines(qint64 findings)
{
    QStringList lines{QStringLiteral("Klar.")};
    if (findings == 0)
        lines << QStringLiteral("Hittade inga felaktiga datum");
    return lines;
}

QString upperCased(const QString &text)
{
    // QString::toUpper applies full case mapping ("ß" becomes "SS"), which
    // would change a name's width; the simple mapping keeps one for one.
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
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
    if (text.size() < width)
        return text + QString(width - text.size(), u' ');
    return text.left(width);
}

namespace {
void appendPadded(QString &line, const QString &text, int width)
{
    if (text.size() >= width) {
        line += QStringView(text).left(width);
    } else {
        line += text;
        line.resize(line.size() + width - text.size(), u' ');
    }
}
}  // namespace

QString headerLine(const QString &tableName, const KeyFields &keys)
{
    return padField(tableName, kFieldWidth) + u' ' + padField(keys.first, kFieldWidth) + u' ' +
           padField(keys.second, kFieldWidth) + u' ' + padField(keys.third, kFieldWidth);
}

// Built in one piece: a run with many findings makes one line per finding,
// and a temporary text per field and per joint used to cost more than the line.
QString findingLine(const QString &value1, const QString &value2, const QString &value3, const QString &fieldName,
                    const QString &valueText)
{
    QString line;
    line.reserve(4 * (kFieldWidth + 1) + fieldName.size() + 1 + valueText.size());
    line.resize(kFieldWidth, u' ');
    for (const QString *value : {&value1, &value2, &value3}) {
        line += u' ';
        appendPadded(line, *value, kFieldWidth);
    }
    line += u' ';
    line += fieldName;
    line += u'=';
    line += valueText;
    return line;
}

}  // namespace report
