/*
 * Runs one SQL statement through the client, from prepare through execute to fetch. Preparing
 * fills the output descriptor, and the row buffer is then laid out from it, with the descriptor
 * pointing into that buffer; each fetch writes through those pointers. A new prepare replaces
 * descriptor and buffers, so references obtained from column() end there. Client errors surface as
 * exceptions, except when a cursor is closed.
 */
#include "db/statement.h"

#include "db/database_error.h"
#include "db/status.h"

#include <cstring>

namespace db {

namespace {
// Up to this many columns are described by the prepare call itself; a wider result costs a second
// call.
constexpr int kInitialColumns = 32;
}

// The size in bytes is rounded up to whole 8-byte elements: 100 bytes take 13 of them. sqln tells
// the client how many columns fit, while sqld stays 0 until the client fills it in.
std::vector<std::int64_t> Statement::descriptorArea(int columns)
{
    const std::size_t bytes = XSQLDA_LENGTH(columns);
    std::vector<std::int64_t> area((bytes + sizeof(std::int64_t) - 1) / sizeof(std::int64_t), 0);
    auto *da = reinterpret_cast<XSQLDA *>(area.data());
    da->version = SQLDA_VERSION1;
    da->sqln = short(columns);
    return area;
}

Statement::Statement(const ClientApi &api, isc_db_handle *attachment) : api_(api), handle_(api)
{
    Status status(api_);
    status.check(api_.isc_dsql_allocate_statement(status.get(), attachment, handle_.ptr()));
    // Gives output() a valid descriptor at once, so columnCount() is 0 before the first prepare.
    outputArea_ = descriptorArea(0);
}

// Since the other constructor has finished by then, a failing prepare still runs the destructors
// and the handle is dropped.
Statement::Statement(const ClientApi &api, isc_db_handle *attachment, isc_tr_handle *transaction, const QByteArray &sql,
                     int dialect)
    : Statement(api, attachment)
{
    prepare(transaction, sql, dialect);
}

void Statement::prepare(isc_tr_handle *transaction, const QByteArray &sql, int dialect)
{
    closeCursor();
    // Nothing of the statement held before stays usable, also when this one fails.
    outputArea_ = descriptorArea(kInitialColumns);
    rowBuffer_.clear();
    nullFlags_.clear();
    Status status(api_);
    status.check(api_.isc_dsql_prepare(status.get(), transaction, handle_.ptr(), 0, sql.constData(),
                                       static_cast<unsigned short>(dialect), output()));
    // With 40 columns sqld is 40 but sqln only 32. This has to be settled before the layout, which
    // needs every column's entry.
    if (output()->sqld > output()->sqln)
        describeOutput();
    layOutRowBuffer();
}

void Statement::closeCursor() noexcept
{
    if (!cursorOpen_)
        return;
    // Cleared before the call, so a failed close is not tried again.
    cursorOpen_ = false;
    ISC_STATUS_ARRAY status = {};
    api_.isc_dsql_free_statement(status, handle_.ptr(), DSQL_close);
}

void Statement::describeOutput()
{
    outputArea_ = descriptorArea(output()->sqld);
    Status status(api_);
    status.check(api_.isc_dsql_describe(status.get(), handle_.ptr(), SQLDA_VERSION1, output()));
}

// Offsets come first and pointers second, because the buffer's address is known only once its full
// size is allocated. A VARCHAR of 20 bytes needs 22 with its length and takes 24, so an INTEGER
// after it starts at offset 24.
void Statement::layOutRowBuffer()
{
    XSQLDA *da = output();
    std::size_t bytes = 0;
    std::vector<std::size_t> offsets(da->sqld);
    for (int i = 0; i < da->sqld; ++i) {
        const XSQLVAR &var = da->sqlvar[i];
        std::size_t size = var.sqllen;
        if ((var.sqltype & ~1) == SQL_VARYING)
            size += sizeof(short);
        offsets[i] = bytes;
        bytes += (size + 7) & ~std::size_t(7);
    }
    rowBuffer_.assign(bytes / sizeof(std::int64_t) + 1, 0);
    nullFlags_.assign(da->sqld, 0);
    char *base = reinterpret_cast<char *>(rowBuffer_.data());
    for (int i = 0; i < da->sqld; ++i) {
        da->sqlvar[i].sqldata = base + offsets[i];
        da->sqlvar[i].sqlind = &nullFlags_[i];
    }
}

void Statement::execute(isc_tr_handle *transaction, const QList<QByteArray> &parameters)
{
    Status status(api_);
    std::vector<std::int64_t> inputArea;
    XSQLDA *input = nullptr;
    if (!parameters.isEmpty()) {
        inputArea = descriptorArea(int(parameters.size()));
        input = reinterpret_cast<XSQLDA *>(inputArea.data());
        status.check(api_.isc_dsql_describe_bind(status.get(), handle_.ptr(), SQLDA_VERSION1, input));
        // Besides reporting a wrong count, this keeps the loop below within the entries allocated.
        if (input->sqld != parameters.size())
            throw DatabaseError(
                QStringLiteral("The statement takes %1 parameters, %2 given").arg(input->sqld).arg(parameters.size()));
        for (int i = 0; i < input->sqld; ++i) {
            XSQLVAR &var = input->sqlvar[i];
            // The plain type without the nullable bit, so no indicator is needed. The data
            // pointers lead into the caller's list, which must live until the execute call
            // returns.
            var.sqltype = SQL_TEXT;
            var.sqlscale = 0;
            var.sqlsubtype = 0;
            var.sqllen = short(parameters[i].size());
            var.sqldata = const_cast<char *>(parameters[i].constData());
            var.sqlind = nullptr;
        }
    }
    closeCursor();
    status.check(api_.isc_dsql_execute(status.get(), transaction, handle_.ptr(), SQLDA_VERSION1, input));
    // A statement with output has a cursor now, which the next execute or prepare closes.
    cursorOpen_ = output()->sqld > 0;
}

bool Statement::fetch()
{
    Status status(api_);
    return status.check(api_.isc_dsql_fetch(status.get(), handle_.ptr(), SQLDA_VERSION1, output())) != 100;
}

}  // namespace db
