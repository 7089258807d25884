#pragma once

#include "db/client_api.h"
#include "db/handles.h"

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <vector>

namespace db {

// One prepared statement with its row buffer. The buffer is laid out once,
// when the statement is prepared, and every fetched row overwrites it: memory
// does not grow with the number of rows. The handle can be prepared again
// with another statement, which saves the client a handle per statement.
class Statement {
public:
    // Allocates the handle only.
    Statement(const ClientApi &api, isc_db_handle *attachment);
    Statement(const ClientApi &api, isc_db_handle *attachment, isc_tr_handle *transaction, const QByteArray &sql,
              int dialect);

    // Prepares sql on this handle in place of what it held, whose cursor is closed first.
    void prepare(isc_tr_handle *transaction, const QByteArray &sql, int dialect);
    // Closes the cursor of the executed statement, if open; errors are
    // ignored (the statement is prepared again or dropped next).
    void closeCursor() noexcept;

    // Input values are sent as text and converted by the server.
    void execute(isc_tr_handle *transaction, const QList<QByteArray> &parameters = {});
    // False at the end of the data.
    bool fetch();

    int columnCount() const { return output()->sqld; }
    const XSQLVAR &column(int index) const { return output()->sqlvar[index]; }

private:
    XSQLDA *output() { return reinterpret_cast<XSQLDA *>(outputArea_.data()); }
    const XSQLDA *output() const { return reinterpret_cast<const XSQLDA *>(outputArea_.data()); }
    static std::vector<std::int64_t> descriptorArea(int columns);
    void describeOutput();
    void layOutRowBuffer();

    const ClientApi &api_;
    StatementHandle handle_;
    // int64 elements keep the descriptor and every value in the row buffer aligned.
    std::vector<std::int64_t> outputArea_;
    std::vector<std::int64_t> rowBuffer_;
    std::vector<short> nullFlags_;
    bool cursorOpen_ = false;
};

}  // namespace db
