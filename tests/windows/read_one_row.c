/* Checks a Windows build of fbclient.dll the way the program uses the
 * client: loads the library by name at run time, attaches to a database
 * through a server, runs a query and prints the first column of its first
 * row as text, then detaches.
 *
 *   read_one_row.exe LIBRARY DATABASE USER "SELECT CAST(... AS VARCHAR(n)) ..." [CONFIG]
 *
 * CONFIG, when given, goes to the client as per-attachment configuration
 * (isc_dpb_config), as in "WireCompression = true".
 * The password comes on standard input (one line), never on the command line.
 * Exit status 0 with the value on standard output, 1 with Firebird's messages
 * on standard error. */
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <ibase.h>

typedef ISC_STATUS(ISC_EXPORT *attach_fn)(ISC_STATUS *, short, const ISC_SCHAR *, isc_db_handle *, short,
                                          const ISC_SCHAR *);
typedef ISC_STATUS(ISC_EXPORT *detach_fn)(ISC_STATUS *, isc_db_handle *);
typedef ISC_STATUS(ISC_EXPORT *start_fn)(ISC_STATUS *, isc_tr_handle *, short, ...);
typedef ISC_STATUS(ISC_EXPORT *commit_fn)(ISC_STATUS *, isc_tr_handle *);
typedef ISC_STATUS(ISC_EXPORT *alloc_fn)(ISC_STATUS *, isc_db_handle *, isc_stmt_handle *);
typedef ISC_STATUS(ISC_EXPORT *prepare_fn)(ISC_STATUS *, isc_tr_handle *, isc_stmt_handle *, unsigned short,
                                           const ISC_SCHAR *, unsigned short, XSQLDA *);
typedef ISC_STATUS(ISC_EXPORT *execute_fn)(ISC_STATUS *, isc_tr_handle *, isc_stmt_handle *, unsigned short,
                                           const XSQLDA *);
typedef ISC_STATUS(ISC_EXPORT *fetch_fn)(ISC_STATUS *, isc_stmt_handle *, unsigned short, const XSQLDA *);
typedef ISC_STATUS(ISC_EXPORT *free_fn)(ISC_STATUS *, isc_stmt_handle *, unsigned short);
typedef ISC_LONG(ISC_EXPORT *interprete_fn)(ISC_SCHAR *, unsigned int, const ISC_STATUS **);

static HMODULE library;

static FARPROC entry(const char *name)
{
    FARPROC f = GetProcAddress(library, name);
    if (!f) {
        fprintf(stderr, "read_one_row: %s is missing from the library\n", name);
        exit(1);
    }
    return f;
}

static int failed(const ISC_STATUS *status, const char *step)
{
    interprete_fn interprete = (interprete_fn)entry("fb_interpret");
    char line[512];
    const ISC_STATUS *p = status;
    fprintf(stderr, "read_one_row: %s failed\n", step);
    while (interprete(line, sizeof line, &p))
        fprintf(stderr, "  %s\n", line);
    return 1;
}

int main(int argc, char **argv)
{
    if (argc != 5 && argc != 6) {
        fprintf(stderr, "usage: read_one_row LIBRARY DATABASE USER QUERY [CONFIG] (password on stdin)\n");
        return 2;
    }
    char password[256];
    for (int i = 3; i < argc; i += 2)
        if (strlen(argv[i]) > 250) {
            fprintf(stderr, "read_one_row: an argument is too long for the parameter block\n");
            return 2;
        }
    if (!fgets(password, sizeof password, stdin)) {
        fprintf(stderr, "read_one_row: no password on standard input\n");
        return 2;
    }
    password[strcspn(password, "\r\n")] = 0;

    library = LoadLibraryA(argv[1]);
    if (!library) {
        fprintf(stderr, "read_one_row: cannot load %s (error %lu)\n", argv[1], GetLastError());
        return 1;
    }

    /* The parameter block: version, then user name and password, each as
	 * tag, length, bytes. */
    char dpb[900];
    short n = 0;
    dpb[n++] = isc_dpb_version1;
    dpb[n++] = isc_dpb_user_name;
    dpb[n++] = (char)strlen(argv[3]);
    memcpy(dpb + n, argv[3], strlen(argv[3]));
    n += (short)strlen(argv[3]);
    dpb[n++] = isc_dpb_password;
    dpb[n++] = (char)strlen(password);
    memcpy(dpb + n, password, strlen(password));
    n += (short)strlen(password);
    if (argc == 6) {
        dpb[n++] = isc_dpb_config;
        dpb[n++] = (char)strlen(argv[5]);
        memcpy(dpb + n, argv[5], strlen(argv[5]));
        n += (short)strlen(argv[5]);
    }

    ISC_STATUS_ARRAY status;
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    isc_stmt_handle stmt = 0;

    if (((attach_fn)entry("isc_attach_database"))(status, 0, argv[2], &db, n, dpb))
        return failed(status, "attach");
    if (((start_fn)entry("isc_start_transaction"))(status, &tr, 1, &db, 0, NULL))
        return failed(status, "start transaction");
    if (((alloc_fn)entry("isc_dsql_allocate_statement"))(status, &db, &stmt))
        return failed(status, "allocate statement");

    XSQLDA *out = (XSQLDA *)calloc(1, XSQLDA_LENGTH(1));
    out->version = SQLDA_VERSION1;
    out->sqln = 1;
    if (((prepare_fn)entry("isc_dsql_prepare"))(status, &tr, &stmt, 0, argv[4], SQL_DIALECT_V6, out))
        return failed(status, "prepare");
    if (out->sqld != 1 || (out->sqlvar[0].sqltype & ~1) != SQL_VARYING) {
        fprintf(stderr, "read_one_row: the query must give one VARCHAR column\n");
        return 2;
    }
    short null_flag = 0;
    out->sqlvar[0].sqldata = (char *)malloc(out->sqlvar[0].sqllen + 2);
    out->sqlvar[0].sqlind = &null_flag;

    if (((execute_fn)entry("isc_dsql_execute"))(status, &tr, &stmt, SQL_DIALECT_V6, NULL))
        return failed(status, "execute");
    ISC_STATUS fetched = ((fetch_fn)entry("isc_dsql_fetch"))(status, &stmt, SQL_DIALECT_V6, out);
    if (fetched == 100) {
        fprintf(stderr, "read_one_row: the query gave no row\n");
        return 1;
    }
    if (fetched)
        return failed(status, "fetch");
    if (null_flag)
        printf("<null>\n");
    else {
        unsigned short length = *(unsigned short *)out->sqlvar[0].sqldata;
        printf("%.*s\n", (int)length, out->sqlvar[0].sqldata + 2);
    }

    if (((free_fn)entry("isc_dsql_free_statement"))(status, &stmt, DSQL_drop))
        return failed(status, "free statement");
    if (((commit_fn)entry("isc_commit_transaction"))(status, &tr))
        return failed(status, "commit");
    if (((detach_fn)entry("isc_detach_database"))(status, &db))
        return failed(status, "detach");
    FreeLibrary(library);
    return 0;
}
