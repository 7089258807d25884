#include "db/client_traits.h"

// By hand, not with QRegularExpression: its compiled matcher crashed under
// Wine on the run's thread, where the client is loaded.
namespace db {

namespace {

// The release that the version text names, as in "LI-V6.3.11.33637
// Firebird 3.0": the number after the word, before its point; 0 when the
// text names no Firebird release.
int firebirdRelease(const QString &versionText)
{
    static const QString word = QStringLiteral("Firebird ");
    for (qsizetype at = versionText.indexOf(word); at >= 0; at = versionText.indexOf(word, at + 1)) {
        qsizetype end = at + word.size();
        int release = 0;
        while (end < versionText.size() && versionText.at(end) >= u'0' && versionText.at(end) <= u'9' && release < 1000)
            release = release * 10 + (versionText.at(end++).unicode() - u'0');
        if (end > at + word.size() && end < versionText.size() && versionText.at(end) == u'.')
            return release;
    }
    return 0;
}

}  // namespace

bool takesUtf8Parameters(const ClientSigns &signs)
{
    // A Firebird client without the cancel is older than 2.5, whatever it says.
    if (!signs.hasInterpret || !signs.hasCancel || !signs.hasMasterInterface)
        return false;
    return firebirdRelease(signs.versionText) >= 3;
}

}  // namespace db
