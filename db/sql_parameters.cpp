/*
 * Copies the statement in one pass, remembering which quote character is open, so that colons
 * inside literals and quoted identifiers stay as they are.
 */
#include "db/sql_parameters.h"

namespace db {

QString toPositionalParameters(const QString &sql)
{
    QString out;
    out.reserve(sql.size());
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (!quote.isNull()) {
            // In 'it''s' the doubled quote closes and immediately reopens the literal, so the rest
            // still counts as quoted.
            if (c == quote)
                quote = QChar();
            out += c;
        } else if (c == u'\'' || c == u'"') {
            quote = c;
            out += c;
        } else if (c == u':' && i + 1 < sql.size() && (sql.at(i + 1).isLetter() || sql.at(i + 1) == u'_')) {
            out += u'?';
            while (i + 1 < sql.size() && (sql.at(i + 1).isLetterOrNumber() || sql.at(i + 1) == u'_'))
                ++i;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace db
