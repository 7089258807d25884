#include "check/key_fields.h"

namespace check {

const QString kAktid = QStringLiteral("AKTID");

namespace {

// Every character with a single upper-case form upper-cased, one for one.
// QString::toUpper applies full case mapping ("ß" becomes "SS"), which
// would change a name's width; the simple mapping keeps one for one.
QString upperCased(const QString &text)
{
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

}  // namespace

KeyNames chooseKeyFields(const QString &keyFieldList, bool hasAktidField)
{
    KeyNames keys;
    const qsizetype firstSemicolon = keyFieldList.indexOf(u';');
    if (firstSemicolon < 0) {
        keys[0] = keyFieldList;
    } else {
        keys[0] = upperCased(keyFieldList.left(firstSemicolon));
        const QString rest = keyFieldList.mid(firstSemicolon + 1);
        const qsizetype secondSemicolon = rest.indexOf(u';');
        keys[1] = upperCased(secondSemicolon < 0 ? rest : rest.left(secondSemicolon));
    }
    if (keys[0] != kAktid && keys[1] != kAktid && hasAktidField) {
        if (keys[0].isEmpty())
            keys[0] = kAktid;
        else if (keys[1].isEmpty())
            keys[1] = kAktid;
        else
            keys[2] = kAktid;
    }
    return keys;
}

}  // namespace check
