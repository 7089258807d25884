#pragma once

#include "db/date_time_renderer.h"
#include "db/field.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace db {

class Connection;
class DbTransaction;
class Statement;

// A read-only query over one connection and transaction: opens its statement,
// stands on one row at a time and hands out the row's fields. Rows it has
// passed are not kept.
class Dataset {
public:
    // componentPath names the component in error texts, e.g. "Form1.qryKoll".
    explicit Dataset(QString componentPath = QStringLiteral("qryKoll"));
    ~Dataset();
    Dataset(const Dataset &) = delete;
    Dataset &operator=(const Dataset &) = delete;

    void setDatabase(Connection *connection);
    void setTransaction(DbTransaction *transaction);
    DbTransaction *transaction() const { return transaction_; }

    // The statement, one entry per line.
    QStringList selectSql;
    // The statement as text: every line followed by carriage return and line feed.
    QString selectSqlText() const;

    // Prepares the statement, which tells its fields, without executing it:
    // no row is read. Does nothing when already prepared or open.
    void prepare();
    // Prepares (unless prepared) and executes the statement and stands on the
    // first row (or at the end of the data at once); the transaction starts
    // unless it is active. Does nothing when already open.
    void open();
    // Nothing happens when already closed. The statement's handle is kept
    // for the next prepare, unless release() gives it back.
    void close() noexcept;
    // Closes and gives the kept handle back to the client.
    void release() noexcept;
    void next();
    bool atEnd() const { return eof_; }
    bool isActive() const { return statement_ != nullptr && executed_; }

    int fieldCount() const { return int(fields_.size()); }
    const Field &field(int index) const { return fields_[std::size_t(index)]; }
    const QString &fieldName(int index) const { return fields_[std::size_t(index)].fieldName(); }
    // Names compared without regard to case; index set to the field's position.
    bool hasField(const QString &name, int &index) const;
    const Field &fieldByName(const QString &name) const;

    // The table's primary-key columns in key order, each as the name of this
    // dataset's field that comes from it, joined by ";"; empty when the table
    // has no key or a key column has no field here.
    QString primaryKeyFields(const QString &tableName) const;

    // Shared, so that the renderer lives as long as a dataset that uses it.
    void setDateTimeRenderer(std::shared_ptr<const DateTimeRenderer> renderer) { renderer_ = std::move(renderer); }
    const DateTimeRenderer &dateTimeRenderer() const { return renderer_ ? *renderer_ : isoDateTimeRenderer(); }

    // Text as the connection's character set carries it.
    QString decodeText(const char *bytes, qsizetype size) const;

    // Called by a connection that goes away first: the dataset closes and
    // forgets it, so its own destruction later touches nothing of it.
    void connectionDestroyed() noexcept;

private:
    DbTransaction *startedTransaction();
    template <typename Step>
    void closingOnError(Step step);
    void buildFields();
    void markBooleanDomains();
    // The transaction this dataset reads in, when it runs.
    DbTransaction *activeTransaction() const;

    QString componentPath_;
    Connection *connection_ = nullptr;
    DbTransaction *transaction_ = nullptr;
    std::shared_ptr<const DateTimeRenderer> renderer_;
    std::unique_ptr<Statement> statement_;
    // The handle of the statement closed last, prepared again by the next prepare().
    std::unique_ptr<Statement> spare_;
    std::vector<Field> fields_;
    bool executed_ = false;
    bool eof_ = true;
};

}  // namespace db
