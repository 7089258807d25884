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

namespace {

// The buffer that clients assume for isc_interprete, which is not told its
// size, and the size fb_interpret is given, so that both give the same
// text. The buffer itself is larger, for a client that writes past it.
constexpr unsigned kMessageSize = 1024;

}  // namespace

QString Status::text() const
{
    QStringList lines;
    const ISC_STATUS *cursor = vector_;
    // The older call moves the same cursor, and reads the vector only.
    ISC_STATUS *olderCursor = const_cast<ISC_STATUS *>(vector_);
    char buffer[4 * kMessageSize];
    for (;;) {
        buffer[0] = 0;
        const ISC_LONG length = api_.fb_interpret ? api_.fb_interpret(buffer, kMessageSize, &cursor)
                                                  : api_.isc_interprete(buffer, &olderCursor);
        if (length <= 0)
            break;
        buffer[sizeof buffer - 1] = 0;
        lines << platform::fromClientEncoding(QByteArray(buffer));
    }
    return lines.join(u'\n');
}

void Status::raise() const
{
    const int sqlCode = static_cast<int>(api_.isc_sqlcode(vector_));
    throw DatabaseError(text(), sqlCode, static_cast<long>(vector_[1]), refusalOf(vector_));
}

}  // namespace db
