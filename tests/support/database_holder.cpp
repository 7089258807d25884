// Another program of the suite with the database open: attaches to the
// database its first argument names (the password in ISC_PASSWORD, where
// set), says "attached" or "failed: " and the client's text on a line of
// standard output, and holds the attachment until its standard input ends.
// Through the embedded engine the file is then this process's, as a suite's
// program with an embedded engine holds it.
//
//   database_holder DATABASE

#include <ibase.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void addText(std::string &block, char item, const char *text)
{
    block += item;
    block += char(std::strlen(text));
    block += text;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fputs("usage: database_holder DATABASE\n", stderr);
        return 2;
    }
    std::string block(1, char(isc_dpb_version1));
    addText(block, isc_dpb_user_name, "SYSDBA");
    if (const char *password = std::getenv("ISC_PASSWORD"))
        addText(block, isc_dpb_password, password);
    ISC_STATUS_ARRAY status{};
    isc_db_handle database = 0;
    if (isc_attach_database(status, 0, argv[1], &database, short(block.size()), block.data()) != 0) {
        std::string text;
        const ISC_STATUS *cursor = status;
        char line[512];
        while (fb_interpret(line, sizeof line, &cursor) > 0)
            text += (text.empty() ? "" : "; ") + std::string(line);
        std::printf("failed: %s\n", text.c_str());
        std::fflush(stdout);
        return 1;
    }
    std::puts("attached");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    isc_detach_database(status, &database);
    return 0;
}
