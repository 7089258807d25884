#include "db/client_traits.h"

#include <QRegularExpression>

namespace db {

bool takesUtf8Parameters(const ClientSigns &signs)
{
    // A Firebird client without the cancel is older than 2.5, whatever it says.
    if (!signs.hasInterpret || !signs.hasCancel || !signs.hasMasterInterface)
        return false;
    // "LI-V6.3.11.33637 Firebird 3.0": the release is the number after the name.
    static const QRegularExpression release(QStringLiteral("\\bFirebird (\\d+)\\.\\d+"));
    const QRegularExpressionMatch match = release.match(signs.versionText);
    return match.hasMatch() && match.captured(1).toInt() >= 3;
}

}  // namespace db
