#include "session/session.h"

#include "db/client_api.h"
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
    db::Connection connection;
    parameters_ = connection.DBParams;
    parameters_ << QStringLiteral("isc_dpb_connect_timeout=%1").arg(kConnectTimeoutSeconds);
    connection_ = makeConnection();
    if (!options_.defaultPassword.isEmpty()) {
        connection_->ConnectParams.setPassword(options_.defaultPassword);
        parameters_ = connection_->DBParams;
    }
}

std::unique_ptr<db::Connection> Session::makeConnection() const
{
    auto connection = std::make_unique<db::Connection>(QStringLiteral("Form1.Database"));
    connection->LibraryName = options_.clientLibraryName;
    connection->DBName = databaseName_;
    connection->DBParams = parameters_;
    return connection;
}

bool Session::readSettings()
{
    if (!connection_)
        connection_ = makeConnection();
    platform::setDecimalSeparator(u'.');
    const platform::IniFile ini(options_.settingsFile);
    connection_->DBName = ini.ReadString(QStringLiteral("COMMON"), QStringLiteral("DatabaseName"), QString());
    if (!options_.databaseName.isEmpty())
        connection_->DBName = options_.databaseName;
    // An entry for the user overrides the default password; an empty entry
    // leaves the connection without one.
    const QString password = connection_->ConnectParams.Password();
    const QString userName = connection_->ConnectParams.UserName();
    connection_->ConnectParams.setPassword(ini.ReadString(QStringLiteral("PASSWORD"), userName, password));
    databaseName_ = connection_->DBName;
    parameters_ = connection_->DBParams;
    return !connection_->DBName.isEmpty();
}

void Session::loadClient() const
{
    db::loadClientApi(options_.clientLibraryName);
}

void Session::connect()
{
    if (!connection_)
        connection_ = makeConnection();
    attach(*connection_);
}

void Session::attach(db::Connection &connection)
{
    // A lost attachment is given back first; then it is made anew.
    if (connection.Connected() && connection.isLost())
        connection.setConnected(false);
    // Also after a failed attempt: the client sets its handlers while it tries.
    auto keepSignals = qScopeGuard([] { platform::reassertTerminationSignals(); });
    connection.setConnected(true);
}

bool Session::isConnected() const
{
    return connection_ && connection_->Connected() && !connection_->isLost();
}

std::unique_ptr<db::Connection> Session::takeConnection()
{
    if (!connection_)
        return makeConnection();
    return std::move(connection_);
}

void Session::giveBack(std::unique_ptr<db::Connection> connection)
{
    if (connection)
        connection_ = std::move(connection);
}

}  // namespace session
