/* What a library planted by the tests does when it is loaded: it leaves a
 * file beside itself, its own file name with ".loaded" added, so that a test
 * sees which file of which folder the program took. */
#include <windows.h>

static void leave_loaded_marker(HINSTANCE self)
{
    wchar_t path[MAX_PATH + 8];
    const DWORD length = GetModuleFileNameW(self, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return;
    lstrcatW(path, L".loaded");
    const HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
}
