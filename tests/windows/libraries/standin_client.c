/* A stand-in for an older client library as a suite carries it, gds32.dll:
 * its exports, listed in the .def file it is linked with, all forward to
 * fbclient.dll, the real client (tests/windows/CMakeLists.txt). The code
 * here only makes it a DLL. */
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    (void)instance;
    (void)reason;
    (void)reserved;
    return TRUE;
}
