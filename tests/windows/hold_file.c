/* Holds a file open and shared with no one, as Windows holds a running
 * program's libraries, until it is ended: nothing can replace, rename or
 * delete the file meanwhile.
 *
 *   hold_file.exe PATH
 *
 * Prints "held" on standard output once it holds the file; ends with 1 and
 * the reason on standard error when it cannot. */
#include <windows.h>
#include <stdio.h>

int wmain(int argc, wchar_t **argv)
{
    HANDLE file;
    if (argc != 2) {
        fputs("usage: hold_file.exe PATH\n", stderr);
        return 1;
    }
    file = CreateFileW(argv[1], GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        fprintf(stderr, "hold_file: cannot open the file (error %lu)\n", GetLastError());
        return 1;
    }
    puts("held");
    fflush(stdout);
    Sleep(INFINITE);
    return 0;
}
