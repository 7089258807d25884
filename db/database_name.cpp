/*
 * Judges a database name by its text alone, first by prefix and then by where the first colon
 * stands.
 */
#include "db/database_name.h"

namespace db {

bool namesServer(const QString &databaseName)
{
    const QString name = databaseName.trimmed();
    for (const QLatin1String protocol :
         {QLatin1String("inet://"), QLatin1String("inet4://"), QLatin1String("inet6://"), QLatin1String("wnet://")})
        if (name.startsWith(protocol, Qt::CaseInsensitive))
            return true;
    if (name.startsWith(QLatin1String("xnet://"), Qt::CaseInsensitive))
        return false;
    if (name.startsWith(QLatin1String("\\\\")))
        return true;
    const qsizetype colon = name.indexOf(u':');
    // Without a colon the index is -1, so an empty name also ends here and at(0) below has a
    // character to read.
    if (colon <= 0)
        return false;
    // C:\data\tovek.fdb
    if (colon == 1 && name.at(0).isLetter())
        return false;
    // A path with a colon in a file name.
    const QChar first = name.at(0);
    return first != u'/' && first != u'\\' && first != u'.';
}

}  // namespace db
