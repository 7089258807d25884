/* Runs one Windows command line exactly as given and prints its exit status
 * in full. Wine quotes each argument that holds a blank, and NSIS's
 * installers and uninstallers read /D= and _?= only unquoted, to the end of
 * the line; and a process's status reaches the Linux side cut to its lowest
 * eight bits (3010 arrives as 194).
 *
 *   run_line.exe LINE     (one argument: the whole command line)
 *
 * Prints the status on standard output and ends with 0 once the program has
 * run; with 1 and the reason on standard error when it could not start. */
#include <windows.h>
#include <stdio.h>

int wmain(int argc, wchar_t **argv)
{
    STARTUPINFOW startup = {sizeof(startup)};
    PROCESS_INFORMATION process;
    DWORD status = 0;
    if (argc != 2) {
        fputs("usage: run_line.exe LINE\n", stderr);
        return 1;
    }
    if (!CreateProcessW(NULL, argv[1], NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process)) {
        fprintf(stderr, "run_line: the line did not start (error %lu)\n", GetLastError());
        return 1;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, &status);
    printf("%lu\n", status);
    return 0;
}
