/* A Control Panel applet that stands in for the system's "Region" page
   (intl.cpl), which Wine lacks: loaded by control.exe, it writes the command
   line it was started with to the file that DK_APPLET_MARKER names, and
   shows nothing. */
#include <windows.h>
#include <cpl.h>

static void writeMarker(void)
{
    wchar_t path[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(L"DK_APPLET_MARKER", path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return;
    const wchar_t *commandLine = GetCommandLineW();
    char text[4096];
    const int size = WideCharToMultiByte(CP_UTF8, 0, commandLine, -1, text, sizeof text, NULL, NULL);
    if (size <= 1)
        return;
    /* Written under another name and moved into place, so that the file is
       whole once it is there. */
    wchar_t partial[MAX_PATH + 8];
    lstrcpyW(partial, path);
    lstrcatW(partial, L".part");
    HANDLE file = CreateFileW(partial, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(file, text, (DWORD)(size - 1), &written, NULL);
    CloseHandle(file);
    MoveFileExW(partial, path, MOVEFILE_REPLACE_EXISTING);
}

__declspec(dllexport) LONG APIENTRY CPlApplet(HWND window, UINT message, LPARAM first, LPARAM second)
{
    (void)window;
    (void)first;
    switch (message) {
    case CPL_INIT: writeMarker(); return TRUE;
    case CPL_GETCOUNT: return 1;
    case CPL_INQUIRE: {
        CPLINFO *info = (CPLINFO *)second;
        info->idIcon = 0;
        info->idName = 0;
        info->idInfo = 0;
        info->lData = 0;
        return 0;
    }
    default: return 0;
    }
}
