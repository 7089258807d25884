#include "db/status.h"

#include "db/database_error.h"
#include "platform/os.h"

#include <QStringList>

namespace db {

ISC_STATUS Status::check(ISC_STATUS result) const
{
    if (failed())
        raise();
    return result;
}

QString Status::text() const
{
    QStringList lines;
    const ISC_STATUS *cursor = vector_;
    char buffer[1024];
    while (api_.fb_interpret(buffer, sizeof buffer, &cursor) > 0)
        lines << platform::fromClientEncoding(QByteArray(buffer));
    return lines.join(u'\n');
}

void Status::raise() const
{
    const int sqlCode = static_cast<int>(api_.isc_sqlcode(vector_));
    throw DatabaseError(text(), sqlCode, static_cast<long>(vector_[1]), refusalOf(vector_));
}

}  // namespace db
