// The limit: every user table read with the client C API and nothing else.
// One statement per table, prepared as "select *", its buffers laid out once,
// isc_dsql_fetch to the end of the data. What any reader of every row pays.
//
//   fetch_limit [--count] DATABASE [PASSWORD]
//
//   --count  "select count(*)" of every table instead: the engine walks every
//            record and hands out one row per table, the floor of any
//            reading that has the engine look at every record
//
// Prints "rows=N seconds=S" for the time from the table list to the last
// fetch (the attachment is made before the clock starts, as in the check);
// with --count, N is the sum of the counts.

#include "bench/fb_util.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

struct Statement {
    isc_stmt_handle handle = 0;
    std::vector<std::int64_t> descriptor;  // XSQLDA, aligned
    std::vector<std::int64_t> row;         // every column's value
    std::vector<short> nulls;

    XSQLDA *da() { return reinterpret_cast<XSQLDA *>(descriptor.data()); }

    void describe(int columns)
    {
        descriptor.assign((XSQLDA_LENGTH(columns) + 7) / 8, 0);
        da()->version = SQLDA_VERSION1;
        da()->sqln = short(columns);
    }

    void prepare(isc_db_handle *db, isc_tr_handle *tr, const std::string &sql)
    {
        ISC_STATUS_ARRAY status = {};
        isc_dsql_allocate_statement(status, db, &handle);
        bench::check(status, "allocate statement");
        describe(32);
        isc_dsql_prepare(status, tr, &handle, 0, sql.c_str(), 1, da());
        bench::check(status, "prepare " + sql);
        if (da()->sqld > da()->sqln) {
            describe(da()->sqld);
            isc_dsql_describe(status, &handle, SQLDA_VERSION1, da());
            bench::check(status, "describe");
        }
        std::size_t bytes = 0;
        std::vector<std::size_t> offsets;
        for (int i = 0; i < da()->sqld; ++i) {
            const XSQLVAR &var = da()->sqlvar[i];
            std::size_t size = std::size_t(var.sqllen) + ((var.sqltype & ~1) == SQL_VARYING ? sizeof(short) : 0);
            offsets.push_back(bytes);
            bytes += (size + 7) & ~std::size_t(7);
        }
        row.assign(bytes / 8 + 1, 0);
        nulls.assign(std::size_t(da()->sqld), 0);
        for (int i = 0; i < da()->sqld; ++i) {
            da()->sqlvar[i].sqldata = reinterpret_cast<char *>(row.data()) + offsets[std::size_t(i)];
            da()->sqlvar[i].sqlind = &nulls[std::size_t(i)];
        }
    }

    void execute(isc_tr_handle *tr)
    {
        ISC_STATUS_ARRAY status = {};
        isc_dsql_execute(status, tr, &handle, SQLDA_VERSION1, nullptr);
        bench::check(status, "execute");
    }

    bool fetch()
    {
        ISC_STATUS_ARRAY status = {};
        const ISC_STATUS result = isc_dsql_fetch(status, &handle, SQLDA_VERSION1, da());
        if (result == 100)
            return false;
        bench::check(status, "fetch");
        return true;
    }

    ~Statement()
    {
        ISC_STATUS_ARRAY status = {};
        if (handle)
            isc_dsql_free_statement(status, &handle, DSQL_drop);
    }
};

long countRows(isc_db_handle *db, isc_tr_handle *tr, const std::string &table)
{
    Statement count;
    count.prepare(db, tr, "select count(*) from " + table);
    count.execute(tr);
    if (!count.fetch())
        bench::fail("no count of " + table);
    const XSQLVAR &var = count.da()->sqlvar[0];
    switch (var.sqltype & ~1) {
    case SQL_LONG: {
        ISC_LONG value;
        std::memcpy(&value, var.sqldata, sizeof value);
        return value;
    }
    case SQL_INT64: {
        ISC_INT64 value;
        std::memcpy(&value, var.sqldata, sizeof value);
        return long(value);
    }
    case SQL_DOUBLE: {
        double value;
        std::memcpy(&value, var.sqldata, sizeof value);
        return long(value);
    }
    }
    bench::fail("count of " + table + " of type " + std::to_string(var.sqltype));
}

}  // namespace

int main(int argc, char **argv)
{
    const bool countOnly = argc > 1 && std::strcmp(argv[1], "--count") == 0;
    const int arg = countOnly ? 2 : 1;
    if (argc <= arg || argv[arg][0] == '-') {
        std::fprintf(stderr, "usage: fetch_limit [--count] DATABASE [PASSWORD]\n");
        return 2;
    }
    const std::string name = argv[arg];
    const bench::ParameterBlock dpb = bench::attachParameters(argc > arg + 1 ? argv[arg + 1] : "");
    ISC_STATUS_ARRAY status = {};
    isc_db_handle db = 0;
    isc_attach_database(status, short(name.size()), name.c_str(), &db, dpb.size(), dpb.data());
    bench::check(status, "attach " + name);

    const auto start = std::chrono::steady_clock::now();
    // The transaction the check reads in.
    const char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_nowait, isc_tpb_read_committed, isc_tpb_rec_version};
    isc_tr_handle tr = 0;
    isc_start_transaction(status, &tr, 1, &db, short(sizeof tpb), tpb);
    bench::check(status, "start transaction");

    std::vector<std::string> tables;
    {
        Statement list;
        list.prepare(&db, &tr,
                     "select rdb$relation_name from rdb$relations "
                     "where rdb$view_blr is null and rdb$system_flag = 0 order by rdb$relation_name");
        list.execute(&tr);
        while (list.fetch()) {
            const XSQLVAR &var = list.da()->sqlvar[0];
            std::string table(var.sqldata, std::size_t(var.sqllen));
            if ((var.sqltype & ~1) == SQL_VARYING) {
                short length;
                std::memcpy(&length, var.sqldata, sizeof length);
                table.assign(var.sqldata + sizeof length, std::size_t(length));
            }
            table.erase(table.find_last_not_of(' ') + 1);
            tables.push_back(table);
        }
    }

    long rows = 0;
    for (const std::string &table : tables) {
        if (countOnly) {
            rows += countRows(&db, &tr, table);
            continue;
        }
        Statement select;
        select.prepare(&db, &tr, "select * from " + table);
        select.execute(&tr);
        while (select.fetch())
            ++rows;
    }
    isc_rollback_transaction(status, &tr);
    bench::check(status, "rollback");
    const double seconds = bench::secondsSince(start);
    isc_detach_database(status, &db);
    std::printf("rows=%ld seconds=%.4f hwm_kb=%ld\n", rows, seconds, bench::peakResidentKb());
    return 0;
}
