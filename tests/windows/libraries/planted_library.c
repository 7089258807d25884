/* A library planted under a system library's name (version.dll, dwmapi.dll,
 * ...) in a folder the program must never load from. It exports nothing: a
 * program that takes it would fail at its first call into it, but the file
 * beside it shows that it was loaded already. */
#include "loaded_marker.h"

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID reserved)
{
    (void)reserved;
    if (reason == DLL_PROCESS_ATTACH)
        leave_loaded_marker(self);
    return TRUE;
}
