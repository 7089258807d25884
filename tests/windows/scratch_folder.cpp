#include "tests/support/test_database.h"

#include <QDir>

namespace fbtest {

// The Windows tests make no database; their scratch files go to the
// system's temporary folder, or DK_TEST_TMP where the environment names one.
QString scratchFolder()
{
    const QString folder = qEnvironmentVariable("DK_TEST_TMP", QDir::tempPath());
    QDir().mkpath(folder);
    return folder;
}

}  // namespace fbtest
