// Creates the benchmark's dialect-1 databases, in one of three layouts:
//
//   make_bench_db --out FILE.fdb --rows N [--finding-rows M] [--finding-permille P] [--layout main]
//       several tables with an integer key, AKTID, three DATE columns (a
//       timestamp in dialect 1), a NUMERIC(15,2) and a VARCHAR(40)
//   make_bench_db --out FILE.fdb --rows N --layout wide
//       one table WIDE: the key, AKTID, the same three DATE columns and 30
//       VARCHAR(40) full of text, so that a row is mostly text the check
//       does not need
//   make_bench_db --out FILE.fdb --tables T --layout tables
//       T small tables T0000, T0001, ... of a key, AKTID, a DATE and a
//       NUMERIC with a few rows each; one value in the last table is a finding
//
// The rows are made by EXECUTE BLOCK inside the engine, so a 10-million-row
// database takes a minute, not an hour of client round trips.
//
// In the main and wide layouts every value follows from its global row
// number g and column c (1..3) through h = (g * 919 + c * 337) mod 1000,
// which runs through all residues in every 1000 rows, so the shares are exact:
//   h <  100          NULL                                            10 %
//   h in [100, 110)   a time of day before 10:00 (1:00 to 9:59:59):   1 %
//                     "h:mm:ss" makes that 18 characters, a finding
//                     (only in rows g < M; later rows get 10:00 to 23:59)
//   h in [110, 500)   a time of day from 10:00 to 23:59:59, 19 chars  39 %
// --finding-permille P (10 unless told, up to 400) widens the findings'
// band to [100, 100 + P) at the expense of the next: a database heavy
// with findings, for what a front end pays per finding.
//   otherwise         midnight: the date alone, 10 characters         50 %
// D1 and D3 change every 300 and 50 rows (neighbouring rows share a date, as
// in real tables filled in date order); D2 jumps about.
//
// The file is written under a temporary name and renamed when complete, and
// FILE.info then records what it holds, so an interrupted run never leaves a
// half-made database that looks finished.

#include "bench/fb_util.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Table {
    const char *name;
    int share;  // per cent of all rows
};

constexpr Table kTables[] = {{"KUNDER", 40}, {"ORDRAR", 30}, {"FAKTUROR", 20}, {"BETALNINGAR", 10}};
constexpr long kChunk = 250000;

int classOf(long g, int column)
{
    return int(((g % 1000) * 919 + column * 337) % 1000);
}

// The rows [first, last) of a table whose first row has the global number
// offset; extraColumns and extraValues name and fill the columns after D3.
// Values of h below this are findings (in rows below --finding-rows).
long findingBandEnd = 110;

std::string chunkBlock(const std::string &table, long first, long last, long offset, long findingRows,
                       const std::string &extraColumns, const std::string &extraValues)
{
    const std::string firstText = std::to_string(first), lastText = std::to_string(last),
                      offsetText = std::to_string(offset), findingRowsText = std::to_string(findingRows),
                      bandEndText = std::to_string(findingBandEnd);
    // clang-format off
    return "execute block as\n"
           "  declare i integer; declare g integer; declare c integer; declare h integer;\n"
           "  declare q integer; declare secs integer;\n"
           "  declare d1 date; declare d2 date; declare d3 date; declare dt date;\n"
           "  declare base date = '2000-01-01';\n"
           "begin\n"
           "  i = " + firstText + ";\n"
           "  while (i < " + lastText + ") do begin\n"
           "    g = i + " + offsetText + ";\n"
           "    c = 1;\n"
           "    while (c <= 3) do begin\n"
           "      h = mod(mod(g, 1000) * 919 + c * 337, 1000);\n"
           "      if (c = 1) then q = (g - mod(g, 300)) / 300;\n"
           "      else if (c = 2) then q = mod(mod(g, 1000) * 37 + (g - mod(g, 1000)) / 1000, 9000);\n"
           "      else q = mod((g - mod(g, 50)) / 50, 20000);\n"
           "      dt = base + q;\n"
           "      if (h < 100) then dt = null;\n"
           "      else if (h < " + bandEndText + ") then begin\n"
           "        if (g < " + findingRowsText + ") then secs = (1 + mod(h, 9)) * 3600;\n"
           "        else secs = (10 + mod(h, 14)) * 3600;\n"
           "        secs = secs + mod(g, 60) * 60 + mod(mod(g, 1000) * 7, 60);\n"
           "        dt = dateadd(secs second to dt);\n"
           "      end else if (h < 500) then begin\n"
           "        secs = (10 + mod(g + h, 14)) * 3600 + mod(g, 60) * 60 + mod(mod(g, 1000) * 13, 60);\n"
           "        dt = dateadd(secs second to dt);\n"
           "      end\n"
           "      if (c = 1) then d1 = dt; else if (c = 2) then d2 = dt; else d3 = dt;\n"
           "      c = c + 1;\n"
           "    end\n"
           "    insert into " + table + " (ID, AKTID, D1, D2, D3, " + extraColumns + ") values (:i, (:g - mod(:g, 7)) / 7,\n"
           "      :d1, :d2, :d3, " + extraValues + ");\n"
           "    i = i + 1;\n"
           "  end\n"
           "end";
    // clang-format on
}

class Database {
public:
    explicit Database(const std::string &path)
    {
        bench::ParameterBlock dpb;
        dpb.text(isc_dpb_user_name, "SYSDBA");
        dpb.text(isc_dpb_lc_ctype, "ISO8859_1");
        dpb.text(isc_dpb_utf8_filename, "");
        dpb.number(isc_dpb_sql_dialect, 1);
        dpb.number(isc_dpb_page_size, 8192);
        dpb.text(isc_dpb_set_db_charset, "ISO8859_1");
        // Loading only: nothing here needs to survive a power cut.
        dpb.number(isc_dpb_force_write, 0);
        ISC_STATUS_ARRAY status = {};
        isc_create_database(status, short(path.size()), path.c_str(), &db_, dpb.size(), dpb.data(), 0);
        bench::check(status, "create database " + path);
    }
    ~Database()
    {
        ISC_STATUS_ARRAY status = {};
        if (db_)
            isc_detach_database(status, &db_);
    }
    void execute(const std::string &sql)
    {
        ISC_STATUS_ARRAY status = {};
        isc_tr_handle tr = 0;
        isc_start_transaction(status, &tr, 1, &db_, 0, nullptr);
        bench::check(status, "start transaction");
        isc_dsql_execute_immediate(status, &db_, &tr, 0, sql.c_str(), 1, nullptr);
        if (status[0] == 1 && status[1] != 0) {
            ISC_STATUS_ARRAY ignored = {};
            isc_rollback_transaction(ignored, &tr);
            bench::fail(sql, status);
        }
        isc_commit_transaction(status, &tr);
        bench::check(status, "commit");
    }
    void detach()
    {
        ISC_STATUS_ARRAY status = {};
        isc_detach_database(status, &db_);
        bench::check(status, "detach");
        db_ = 0;
    }

private:
    isc_db_handle db_ = 0;
};

long argValue(int argc, char **argv, const char *name, long fallback)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return std::stol(argv[i + 1]);
    return fallback;
}

std::string argText(int argc, char **argv, const char *name, const std::string &fallback)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return argv[i + 1];
    return fallback;
}

// What a database holds, for its .info file.
struct Contents {
    long rows = 0;
    long findings = 0;
    long tablesWithFindings = 0;
    long tables = 0;
};

// The findings among rows [offset, offset + count), as chunkBlock makes them.
long findingsIn(long offset, long count, long findingRows)
{
    long findings = 0;
    for (long g = offset; g < offset + count && g < findingRows; ++g)
        for (int column = 1; column <= 3; ++column) {
            const int h = classOf(g, column);
            findings += h >= 100 && h < findingBandEnd;
        }
    return findings;
}

// Loads a table created with ID, AKTID, D1, D2, D3 and the extra columns,
// then gives it its key.
void loadTable(Database &db, Contents &contents, const std::string &name, long count, long offset, long findingRows,
               const std::string &extraColumns, const std::string &extraValues,
               std::chrono::steady_clock::time_point start)
{
    for (long first = 0; first < count; first += kChunk)
        db.execute(
            chunkBlock(name, first, std::min(first + kChunk, count), offset, findingRows, extraColumns, extraValues));
    // The key index is built once over the loaded rows, faster than row by row.
    db.execute("alter table " + name + " add constraint PK_" + name + " primary key (ID)");
    const long inTable = findingsIn(offset, count, findingRows);
    contents.rows += count;
    contents.findings += inTable;
    contents.tablesWithFindings += inTable > 0;
    ++contents.tables;
    std::printf("%s: %ld rows, %ld findings (%.1f s)\n", name.c_str(), count, inTable, bench::secondsSince(start));
    std::fflush(stdout);
}

void makeMain(Database &db, Contents &contents, long rows, long findingRows,
              std::chrono::steady_clock::time_point start)
{
    long offset = 0;
    int index = 0;
    for (const Table &table : kTables) {
        ++index;
        const long count = index == int(std::size(kTables)) ? rows - offset : rows * table.share / 100;
        const std::string name = table.name;
        db.execute("create table " + name +
                   " (ID integer not null, AKTID integer, D1 date, D2 date, D3 date, "
                   "BELOPP numeric(15,2), TEXT varchar(40))");
        loadTable(db, contents, name, count, offset, findingRows, "BELOPP, TEXT",
                  "mod(:g, 100000) * 1.25, 'Kund ' || :g || ', Storgatan ' || mod(:g, 997)", start);
        offset += count;
    }
}

// 30 text columns of 36 to 40 characters each, different in every column
// and row, against three date-time columns: what a check that reads only
// the columns it needs leaves on the server.
constexpr int kWideTextColumns = 30;

void makeWide(Database &db, Contents &contents, long rows, long findingRows,
              std::chrono::steady_clock::time_point start)
{
    std::string definitions, columns, values;
    for (int c = 1; c <= kWideTextColumns; ++c) {
        char name[8];
        std::snprintf(name, sizeof name, "T%02d", c);
        definitions += std::string(", ") + name + " varchar(40)";
        columns += std::string(c > 1 ? ", " : "") + name;
        values += std::string(c > 1 ? ",\n      " : "") + "'Kolumn " + name +
                  " rad ' || :g || ', Storgatan ' || mod(:g * " + std::to_string(c) + ", 997)";
    }
    db.execute("create table WIDE (ID integer not null, AKTID integer, D1 date, D2 date, D3 date" + definitions + ")");
    loadTable(db, contents, "WIDE", rows, 0, findingRows, columns, values, start);
}

// Rows per small table; row 3 of the last table holds the one finding
// (09:30, "h:mm:ss" gives 18 characters), in the other tables it is NULL.
constexpr int kSmallTableRows = 5;

void makeTables(Database &db, Contents &contents, long tables, std::chrono::steady_clock::time_point start)
{
    const std::string tablesText = std::to_string(tables), rowsText = std::to_string(kSmallTableRows);
    // Created in one transaction, committed before any row goes in.
    db.execute("execute block as declare i integer = 0; begin while (i < " + tablesText +
               ") do begin "
               "execute statement 'create table T' || lpad(i, 4, '0') || "
               "' (ID integer not null primary key, AKTID integer, D date, N numeric(9,2))'; "
               "i = i + 1; end end");
    db.execute(
        "execute block as\n"
        "  declare i integer = 0; declare j integer; declare secs integer; declare d date;\n"
        "begin\n"
        "  while (i < " +
        tablesText +
        ") do begin\n"
        "    j = 1;\n"
        "    while (j <= " +
        rowsText +
        ") do begin\n"
        "      secs = case j when 1 then 0 when 2 then 14 * 3600 + 30 * 60 when 4 then 10 * 3600\n"
        "                    when 5 then 86399 else null end;\n"
        "      if (j = 3 and i = " +
        tablesText +
        " - 1) then secs = 9 * 3600 + 30 * 60;\n"
        "      d = dateadd(secs second to cast('2014-06-05' as date) + i);\n"
        "      execute statement ('insert into T' || lpad(i, 4, '0') || ' (ID, AKTID, D, N) values (?, ?, ?, ?)')\n"
        "        (j, i * 10 + j, d, j * 1.25);\n"
        "      j = j + 1;\n"
        "    end\n"
        "    i = i + 1;\n"
        "  end\n"
        "end");
    contents.rows = tables * kSmallTableRows;
    contents.findings = 1;
    contents.tablesWithFindings = 1;
    contents.tables = tables;
    std::printf("%ld tables of %d rows (%.1f s)\n", tables, kSmallTableRows, bench::secondsSince(start));
}

}  // namespace

int main(int argc, char **argv)
{
    const std::string out = argText(argc, argv, "--out", "");
    const std::string layout = argText(argc, argv, "--layout", "main");
    const long rows = argValue(argc, argv, "--rows", 2000000);
    const long findingRows = argValue(argc, argv, "--finding-rows", rows);
    const long tables = argValue(argc, argv, "--tables", 2000);
    findingBandEnd = 100 + argValue(argc, argv, "--finding-permille", 10);
    if (out.empty() || rows < 4 || tables < 1 || tables > 10000 || findingBandEnd < 100 || findingBandEnd > 500 ||
        (layout != "main" && layout != "wide" && layout != "tables")) {
        std::fprintf(stderr,
                     "usage: make_bench_db --out FILE.fdb [--layout main|wide] --rows N [--finding-rows M]\n"
                     "       make_bench_db --out FILE.fdb --layout tables --tables T\n");
        return 2;
    }

    const auto start = std::chrono::steady_clock::now();
    const std::string temporary = out + ".part";
    std::remove(temporary.c_str());
    std::remove((out + ".info").c_str());

    Contents contents;
    {
        Database db(temporary);
        if (layout == "main")
            makeMain(db, contents, rows, findingRows, start);
        else if (layout == "wide")
            makeWide(db, contents, rows, findingRows, start);
        else
            makeTables(db, contents, tables, start);
        db.detach();
    }
    if (std::rename(temporary.c_str(), out.c_str()) != 0)
        bench::fail("rename " + temporary + " to " + out);
    std::ofstream info(out + ".info");
    // The check's log: a header per table with findings, a line per finding, "Klar.".
    // With no finding at all the log says so in a line of its own.
    const long logLines = contents.findings > 0 ? contents.findings + contents.tablesWithFindings + 1 : 2;
    info << "rows=" << contents.rows << "\nfindings=" << contents.findings << "\nlog_lines=" << logLines
         << "\ntables=" << contents.tables << "\n";
    info.close();
    if (!info)
        bench::fail("cannot write " + out + ".info");
    std::printf("made %s: %ld rows, %ld findings in %.1f s\n", out.c_str(), contents.rows, contents.findings,
                bench::secondsSince(start));
    return 0;
}
