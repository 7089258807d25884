/* Delivers a console control event to a running program the way Windows
 * does when its console is closed: the system starts a thread in the
 * program at kernelbase's CtrlRoutine with the event as its argument, and
 * that routine calls the program's handlers (SetConsoleCtrlHandler). Wine
 * delivers Ctrl+C so (SIGINT starts such a thread) but sends no other event,
 * so closing the console cannot be shown with Wine's own console.
 *
 *   console_event.exe PROGRAM_NAME EVENT
 *
 * PROGRAM_NAME is the program's file name ("datumkontroll.com"), the one
 * process of that name; EVENT the event's number (2 for CTRL_CLOSE_EVENT).
 * The program must have this program's width. Exit status 0 once the thread
 * has been started (not when it ends: the handler may keep it), 1 otherwise,
 * with the reason on standard error. */
#include <windows.h>
#include <tlhelp32.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int failed(const char *what)
{
    fprintf(stderr, "console_event: %s (error %lu)\n", what, GetLastError());
    return 1;
}

static DWORD process_named(const char *name)
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32 entry;
    DWORD found = 0;
    int count = 0;
    if (snapshot == INVALID_HANDLE_VALUE)
        return 0;
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
        if (_stricmp(entry.szExeFile, name) == 0) {
            found = entry.th32ProcessID;
            ++count;
        }
    }
    CloseHandle(snapshot);
    if (count > 1) {
        fprintf(stderr, "console_event: %d processes named %s\n", count, name);
        return 0;
    }
    return found;
}

/* Where the process has kernelbase.dll loaded: a system library may lie at
 * another address in another process. */
static BYTE *kernelbase_in(DWORD pid)
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE | TH32CS_SNAPMODULE32, pid);
    MODULEENTRY32 entry;
    BYTE *base = NULL;
    if (snapshot == INVALID_HANDLE_VALUE)
        return NULL;
    entry.dwSize = sizeof entry;
    for (BOOL more = Module32First(snapshot, &entry); more; more = Module32Next(snapshot, &entry)) {
        if (_stricmp(entry.szModule, "kernelbase.dll") == 0) {
            base = entry.modBaseAddr;
            break;
        }
    }
    CloseHandle(snapshot);
    return base;
}

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: console_event PROGRAM_NAME EVENT\n");
        return 2;
    }
    const DWORD event = (DWORD)strtoul(argv[2], NULL, 10);
    const DWORD pid = process_named(argv[1]);
    if (pid == 0) {
        fprintf(stderr, "console_event: no single process named %s\n", argv[1]);
        return 1;
    }
    HMODULE own = GetModuleHandleA("kernelbase.dll");
    FARPROC routine = own ? GetProcAddress(own, "CtrlRoutine") : NULL;
    if (!routine)
        return failed("kernelbase.dll has no CtrlRoutine here");
    BYTE *theirs = kernelbase_in(pid);
    if (!theirs)
        return failed("the program's kernelbase.dll is not found");
    BYTE *start = theirs + ((BYTE *)routine - (BYTE *)own);

    HANDLE process = OpenProcess(PROCESS_CREATE_THREAD | PROCESS_QUERY_INFORMATION | PROCESS_VM_OPERATION |
                                     PROCESS_VM_WRITE | PROCESS_VM_READ,
                                 FALSE, pid);
    if (!process)
        return failed("the program cannot be opened");
    HANDLE thread =
        CreateRemoteThread(process, NULL, 0, (LPTHREAD_START_ROUTINE)start, (LPVOID)(ULONG_PTR)event, 0, NULL);
    if (!thread)
        return failed("no thread could be started in the program");
    CloseHandle(thread);
    CloseHandle(process);
    printf("event %lu delivered to %s (process %lu)\n", event, argv[1], pid);
    return 0;
}
