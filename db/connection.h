#pragma once

#include "db/client_api.h"
#include "db/database_error.h"
#include "db/handles.h"
#include "platform/code_page.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <mutex>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace db {

class Dataset;
class DbTransaction;
class TableCatalog;

// A connection to one Firebird database: the settings that describe the
// attachment and the attachment itself, which it owns. One thread at a time
// uses it; only cancelOperation() may be called from another thread while
// that one waits in a client call.
class Connection {
public:
    // componentPath names the component in error texts, e.g. "Form1.Database".
    explicit Connection(QString componentPath = QStringLiteral("Database"));
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    QString databaseName;
    QStringList parameters{QStringLiteral("user_name=SYSDBA"), QStringLiteral("isc_dpb_lc_ctype=iso8859_1"),
                           QStringLiteral("sql_role_name=")};
    QString libraryName;  // the platform's client library unless set
    // The encoding of the settings file the database name and the password
    // came from: how a client older than Firebird 3 is given them
    // (platform/client_text.h).
    platform::TextEncoding settingsEncoding = platform::TextEncoding::Utf8;
    // The SQL dialect statements are prepared in: the suite's databases are
    // of dialect 1.
    static constexpr int kSqlDialect = 1;

    // Single entries of the parameters by name, matched without regard to case.
    class ParameterAccess {
    public:
        explicit ParameterAccess(QStringList &params) : params_(params) {}
        QString userName() const;
        QString password() const;
        // A non-empty text replaces or appends the "password" entry; the empty text removes it.
        void setPassword(const QString &password);

    private:
        QString valueOf(QStringView name) const;
        QStringList &params_;
    } connectParams{parameters};

    bool isConnected() const { return static_cast<bool>(attachment_); }
    // Attaching loads the client library first (once per process and name).
    void setConnected(bool connected);

    // What cancelOperation() asks of the operation running on the attachment.
    enum class Cancel {
        Raise,    // end it with an error, the attachment stays usable
        Abort,    // cut the attachment: for a server that does not answer
        Disable,  // ignore cancel requests, and drop one not yet delivered
        Enable,   // take cancel requests again
    };
    // Safe from any thread at any time; does nothing when not attached, nor
    // with a client that cannot cancel (canCancel()). After Abort the
    // attachment is of no further use (isLost()).
    void cancelOperation(Cancel kind) noexcept;
    // Whether a call in progress on the attachment can be cancelled from
    // another thread: the client has fb_cancel_operation (Firebird 2.5 and
    // later). Otherwise a call that waits on the server ends only when the
    // server answers or the client gives up. False until attached.
    bool canCancel() const;
    // The attachment was cut by Abort or found gone by a failed call; it can
    // only be closed and made anew.
    bool isLost() const { return lost_.load(); }
    void markLost() { lost_.store(true); }
    // Runs step, client calls on this attachment; an error of theirs that
    // finds the attachment gone marks it lost on its way out.
    template <typename Step>
    decltype(auto) noticingLoss(Step &&step)
    {
        try {
            return step();
        } catch (const DatabaseError &error) {
            if (error.connectionLost())
                markLost();
            throw;
        }
    }

    // The names of the tables that are not views, with system tables only
    // when withSystem is true, sorted by the server; trailing blanks removed.
    // Read in `within` when that is active (readMetadata).
    void listTableNames(QStringList &tableNames, bool withSystem, DbTransaction *within = nullptr);

    // Primary-key columns of a table in key order, trimmed, as the system
    // tables held them the first time this database and table were asked for.
    QStringList primaryKeyColumns(const QString &tableName, DbTransaction *within = nullptr);

    // Reads, in one statement, the key columns of every table of the list
    // that this database has not told yet, and keeps them as
    // primaryKeyColumns() does; a table without a key is kept as one.
    void loadPrimaryKeyColumns(const QStringList &tableNames, DbTransaction *within = nullptr);
    // The same from a catalog of this database, read with no statement of its own.
    void keepPrimaryKeyColumns(const QStringList &tableNames, const TableCatalog &catalog);

    // Records the engine has read of each table on this attachment, by
    // table name: how many rows a scan walked, also those a condition held back.
    std::map<QString, qint64> recordsRead(DbTransaction *within = nullptr);

    // Whether the column's domain name holds BOOLEAN. The columns are read
    // once per attachment, not once per table.
    bool isBooleanColumn(const QString &tableName, const QString &columnName, DbTransaction *within = nullptr);

    // The boolean domains and the tables by id as a catalog of this
    // database tells them (read on this attachment or another): the
    // connection then reads neither itself until it attaches anew.
    void adoptCatalog(const TableCatalog &catalog);

    // Rows of a short metadata statement, read in `within` when that is
    // active, else in a read-only transaction of the connection's own that is
    // committed at once. Values are trimmed of trailing blanks.
    QList<QStringList> readMetadata(const QString &sql, const QStringList &parameters = {},
                                    DbTransaction *within = nullptr);

    // "<componentPath>: Cannot perform operation -- DB is not open." unless connected.
    void requireConnected(const QString &componentPath) const;
    const QString &componentPath() const { return componentPath_; }

    // For the transactions and datasets of this connection.
    const ClientApi &api() const { return *api_; }
    isc_db_handle *attachment() { return attachment_.ptr(); }
    // Text as the connection's character set carries it: UTF-8, or
    // Windows-1252 for ISO8859_1 and WIN1252, since the suite's programs
    // store that code page's characters 0x80-0x9F ("€", "–", quotes) there.
    QByteArray encodeText(const QString &text) const;
    QString decodeText(const char *bytes, qsizetype size) const;

    void registerDataset(Dataset *dataset);
    void unregisterDataset(Dataset *dataset);
    void registerTransaction(DbTransaction *transaction);
    void unregisterTransaction(DbTransaction *transaction);

private:
    QList<QStringList> readMetadataRows(const QString &sql, const QStringList &parameters, DbTransaction *within);
    void attach();
    void detach() noexcept;

    QString componentPath_;
    const ClientApi *api_ = nullptr;
    // Held while the attachment handle and the library it belongs to change
    // and while another thread cancels on it, so a cancel never meets a
    // handle being given back or a library being set.
    mutable std::mutex attachmentMutex_;
    AttachmentHandle attachment_;
    std::atomic<bool> lost_{false};
    bool utf8Text_ = false;
    std::optional<std::set<std::pair<QString, QString>>> booleanColumns_;
    std::optional<std::map<int, QString>> tablesById_;
    std::mutex registryMutex_;
    std::vector<Dataset *> datasets_;
    std::vector<DbTransaction *> transactions_;
};

}  // namespace db
