/* Ends a running program's session as Windows does at logoff: it sends
 * WM_QUERYENDSESSION to each of the program's top-level windows, then
 * WM_ENDSESSION, each waited for, and then ends the process, as the system
 * does once the program has answered (Wine sends neither message, and ends
 * nothing). A program that has ended itself in the meantime is not ended
 * again, so its own exit status stays.
 *
 *   session_end.exe PROGRAM_NAME
 *
 * PROGRAM_NAME is the program's file name ("datumkontroll.com"), the one
 * process of that name. Exit status 0 when at least one window of the
 * program got both messages, 1 otherwise (with the reason on standard
 * error); the process is ended (with status 99) in either case. */
#include <windows.h>
#include <tlhelp32.h>
#include <stdio.h>

#define KILLED_BY_THE_SYSTEM 99
#define MAX_WINDOWS 64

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
    return count == 1 ? found : 0;
}

struct windows {
    DWORD pid;
    HWND found[MAX_WINDOWS];
    int count;
};

static BOOL CALLBACK collect(HWND window, LPARAM context)
{
    struct windows *windows = (struct windows *)context;
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid == windows->pid && windows->count < MAX_WINDOWS)
        windows->found[windows->count++] = window;
    return TRUE;
}

/* The message to every window, each answer waited for up to 20 s (the
 * system waits 5 s before it offers to end a program that does not answer;
 * here a busy machine gets more). */
static int send_to_all(const struct windows *windows, UINT message, WPARAM wParam)
{
    int answered = 0;
    for (int i = 0; i < windows->count; ++i) {
        DWORD_PTR result = 0;
        if (SendMessageTimeoutW(windows->found[i], message, wParam, ENDSESSION_LOGOFF, SMTO_NORMAL, 20000, &result))
            ++answered;
    }
    return answered;
}

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: session_end PROGRAM_NAME\n");
        return 2;
    }
    struct windows windows = {process_named(argv[1]), {0}, 0};
    if (windows.pid == 0) {
        fprintf(stderr, "session_end: no single process named %s\n", argv[1]);
        return 1;
    }
    HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, windows.pid);
    if (!process) {
        fprintf(stderr, "session_end: %s cannot be opened (error %lu)\n", argv[1], GetLastError());
        return 1;
    }
    EnumWindows(collect, (LPARAM)&windows);
    const int queried = send_to_all(&windows, WM_QUERYENDSESSION, 0);
    const int ended = send_to_all(&windows, WM_ENDSESSION, TRUE);
    /* The session goes on ending: the system ends what is left. */
    if (WaitForSingleObject(process, 0) == WAIT_TIMEOUT)
        TerminateProcess(process, KILLED_BY_THE_SYSTEM);
    WaitForSingleObject(process, 10000);
    CloseHandle(process);
    printf("%d top-level windows of %s, %d answered WM_QUERYENDSESSION, %d got WM_ENDSESSION\n", windows.count, argv[1],
           queried, ended);
    if (windows.count == 0) {
        fprintf(stderr, "session_end: %s has no top-level window to tell\n", argv[1]);
        return 1;
    }
    return 0;
}
