/*
 * Keeps the one connection that runs borrow, and the settings needed to make another.
 * readSettings() fills the held connection and copies the results into members, from which
 * makeConnection() builds a replacement when a run did not hand its connection back.
 * takeConnection() moves ownership out and giveBack() returns it; in between the session holds
 * none and isConnected() is false. attach() and release() are static and work on the connection
 * given to them, so a run can call them on its own thread without touching the session's members.
 */
#include "session/session.h"

#include "check/table_reader.h"
#include "db/client_api.h"
#include "db/connection.h"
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

namespace {

// Beside the executable, never in the current folder.
QString settingsFileBesideProgram()
{
    return platform::executableFolder() + QStringLiteral("tovek.ini");
}

}  // namespace

int attachmentsSetting(const QString &text)
{
    bool ok = false;
    // " 8 " gives 8 and "100" gives 32; "0", "-2", "4x" and an empty text give the default, as
    // does a number too large for an int.
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < 1)
        return check::ReadOptions::kDefaultAttachments;
    return qMin(value, kMostAttachments);
}

QString defaultSettingsFile()
{
    return platform::fileAsTheSuiteReadsIt(settingsFileBesideProgram());
}

QString settingsCopyInUse()
{
    const QString file = defaultSettingsFile();
    // The same path from both means that no copy is in use.
    return file == settingsFileBesideProgram() ? QString() : file;
}

Session::Session(SessionOptions options)
    : options_(std::move(options)), attachments_(check::ReadOptions::kDefaultAttachments)
{
    // A connection made just for its default parameters: makeConnection() overwrites the list with
    // parameters_, which must therefore hold those defaults first.
    db::Connection connection;
    parameters_ = connection.parameters;
    parameters_ << QStringLiteral("isc_dpb_connect_timeout=%1").arg(kConnectTimeoutSeconds);
    connection_ = makeConnection();
    if (!options_.defaultPassword.isEmpty()) {
        connection_->connectParams.setPassword(options_.defaultPassword);
        // Taken again after the password is set, so that connections made later start from the
        // same list.
        parameters_ = connection_->parameters;
    }
}

Session::~Session() = default;

std::unique_ptr<db::Connection> Session::makeConnection() const
{
    auto connection = std::make_unique<db::Connection>(QStringLiteral("Form1.Database"));
    connection->libraryName = options_.clientLibraryName;
    connection->databaseName = databaseName_;
    connection->parameters = parameters_;
    connection->settingsEncoding = settingsEncoding_;
    return connection;
}

bool Session::readSettings()
{
    // The last run may have kept its connection, and the settings need one to be written to.
    if (!connection_)
        connection_ = makeConnection();
    platform::setDecimalSeparator(u'.');
    const platform::IniFile ini(options_.settingsFile);
    connection_->databaseName = ini.readString(QStringLiteral("COMMON"), QStringLiteral("DatabaseName"), QString());
    // The option wins over the file, and is what databaseName_ then remembers.
    if (!options_.databaseName.isEmpty())
        connection_->databaseName = options_.databaseName;
    // An entry for the user overrides the default password; an empty entry
    // leaves the connection without one.
    const QString password = connection_->connectParams.password();
    const QString userName = connection_->connectParams.userName();
    connection_->connectParams.setPassword(ini.readString(QStringLiteral("PASSWORD"), userName, password));
    settingsEncoding_ = ini.encoding();
    connection_->settingsEncoding = settingsEncoding_;
    // Copied after the overrides above, so a replacement connection gets the same database and
    // parameters as this one.
    databaseName_ = connection_->databaseName;
    parameters_ = connection_->parameters;
    attachments_ =
        attachmentsSetting(ini.readString(QStringLiteral("DATUMKONTROLL"), QStringLiteral("Attachments"), QString()));
    if (options_.attachments > 0)
        attachments_ = options_.attachments;
    return !connection_->databaseName.isEmpty();
}

void Session::loadClient() const
{
    db::loadClientApi(options_.clientLibraryName);
}

void Session::attach(db::Connection &connection)
{
    // A lost attachment is given back first; then it is made anew.
    if (connection.isConnected() && connection.isLost())
        connection.setConnected(false);
    // Also after a failed attempt: the client sets its handlers while it tries.
    auto keepSignals = qScopeGuard([] { platform::reassertTerminationSignals(); });
    // The guard above also runs when this throws, while the error passes on to the caller.
    connection.setConnected(true);
}

void Session::release(db::Connection &connection) noexcept
{
    // A lost attachment could not answer the query below; attach() deals with it at the next run.
    if (!connection.isConnected() || connection.isLost())
        return;
    try {
        // The engine names the protocol an attachment came by; one of this
        // process's own embedded engine came by none.
        const QList<QStringList> rows = connection.readMetadata(
            QStringLiteral("select rdb$get_context('SYSTEM', 'NETWORK_PROTOCOL') from rdb$database"));
        // A NULL protocol reads as empty and closes the attachment; "TCPv4", for one, keeps it
        // open. An answer of another shape than one row changes nothing.
        if (rows.size() == 1 && rows.front().value(0).isEmpty())
            connection.setConnected(false);
    } catch (...) {
        // A server too old to tell, or an attachment gone: nothing to let go here.
    }
}

bool Session::isConnected() const
{
    return connection_ && connection_->isConnected() && !connection_->isLost();
}

std::unique_ptr<db::Connection> Session::takeConnection()
{
    if (!connection_)
        return makeConnection();
    // Leaves connection_ null, which the other methods check for, until giveBack() or
    // readSettings() fills it.
    return std::move(connection_);
}

void Session::closeConnection()
{
    if (connection_)
        connection_->setConnected(false);
}

void Session::giveBack(std::unique_ptr<db::Connection> connection)
{
    // Null means that the run has nothing to return; a connection already held is then kept.
    if (connection)
        connection_ = std::move(connection);
}

}  // namespace session
