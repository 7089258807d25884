#include "session/session.h"

#include "platform/format_settings.h"
#include "platform/ini_file.h"
#include "platform/os.h"
#include "platform/termination_signals.h"

#include <QScopeGuard>

namespace session {

const QString kMissingSettingsMessage =
    QStringLiteral("Se till att detta program ligger i samma mapp som tovek.ini (dvs där övriga Tovek-program ligger)");

SessionOptions::SessionOptions()
    : settingsFile(defaultSettingsFile()), clientLibraryName(platform::defaultClientLibraryName())
{
}

QString defaultSettingsFile()
{
    // Beside the executable, never in the current folder.
    return platform::executableFolder() + QStringLiteral("tovek.ini");
}

Session::Session(SessionOptions options) : options_(std::move(options))
{
    connection_.LibraryName = options_.clientLibraryName;
    if (!options_.defaultPassword.isEmpty())
        connection_.ConnectParams.setPassword(options_.defaultPassword);
}

bool Session::readSettings()
{
    platform::setDecimalSeparator(u'.');
    const platform::IniFile ini(options_.settingsFile);
    connection_.DBName = ini.ReadString(QStringLiteral("COMMON"), QStringLiteral("DatabaseName"), QString());
    if (!options_.databaseName.isEmpty())
        connection_.DBName = options_.databaseName;
    // An entry for the user overrides the default password; an empty entry
    // leaves the connection without one.
    const QString password = connection_.ConnectParams.Password();
    const QString userName = connection_.ConnectParams.UserName();
    connection_.ConnectParams.setPassword(ini.ReadString(QStringLiteral("PASSWORD"), userName, password));
    return !connection_.DBName.isEmpty();
}

void Session::connect()
{
    // A lost attachment is given back first; then it is made anew.
    if (connection_.Connected() && connection_.isLost())
        connection_.setConnected(false);
    // Also after a failed attempt: the client sets its handlers while it tries.
    auto keepSignals = qScopeGuard([] { platform::reassertTerminationSignals(); });
    connection_.setConnected(true);
}

bool Session::isConnected() const
{
    return connection_.Connected() && !connection_.isLost();
}

}  // namespace session
