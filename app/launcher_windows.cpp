// datumkontroll.exe and datumkontroll.com: the two files the program puts
// into the suite's folder, beside tovek.ini and the suite's own programs and
// libraries. Everything else (the program's code, Qt, the compiler's
// run-time libraries, plugins, translations) lies in the folder
// "datumkontroll" beside them, so that no name of ours can meet one of the
// suite's: another program's Qt6Core.dll or qt.conf in the suite's folder
// stays as it is, and ours is never taken for it.
//
// This file uses no Qt, is linked with the C and C++ run-time libraries
// inside and imports only kernel32 and msvcrt, which every process has from
// the system's folder: it needs nothing from either folder before it has
// chosen where to load from.
#include "platform/system_message_windows.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

using ProgramMain = int (*)(int, char **);

constexpr int kStartFailed = 2;

std::wstring executableFolder()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length == 0)
            return std::wstring();
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    return path.substr(0, path.find_last_of(L"\\/") + 1);
}

// The system's reason, about the file that failed.
std::wstring systemText(DWORD code, const std::wstring &file)
{
    std::wstring text = platform::systemMessage(code, file.substr(file.find_last_of(L"\\/") + 1));
    if (text.empty())
        text = L"fel " + std::to_wstring(code);
    return text + L", " + std::to_wstring(code);
}

// The console program says it on standard error, which the shell shows; the
// windowed one has none and says it in a box.
void report(const std::wstring &text)
{
#ifdef DK_CONSOLE_LAUNCHER
    HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    const std::wstring line = L"datumkontroll: " + text + L"\r\n";
    if (GetConsoleMode(error, &mode)) {
        DWORD written = 0;
        WriteConsoleW(error, line.data(), DWORD(line.size()), &written, nullptr);
    } else {
        const int size = WideCharToMultiByte(CP_UTF8, 0, line.data(), int(line.size()), nullptr, 0, nullptr, nullptr);
        std::string bytes(size_t(size), '\0');
        WideCharToMultiByte(CP_UTF8, 0, line.data(), int(line.size()), bytes.data(), size, nullptr, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), stderr);
    }
#else
    // user32 from the system's folder, once the search is set: imported, it
    // would be looked for, with what it needs in turn, before main() runs,
    // when the application's folder still comes first.
    using MessageBoxFunction = int(WINAPI *)(HWND, LPCWSTR, LPCWSTR, UINT);
    const HMODULE user32 = LoadLibraryExW(L"user32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    const auto messageBox =
        user32 ? reinterpret_cast<MessageBoxFunction>(reinterpret_cast<void *>(GetProcAddress(user32, "MessageBoxW")))
               : nullptr;
    if (messageBox)
        messageBox(nullptr, text.c_str(), L"Datumkontroll", MB_OK | MB_ICONERROR);
#endif
}

}  // namespace

int main(int argc, char *argv[])
{
    // From here on a library asked for by name comes from the system's
    // folder or the program's own folder, never from the suite's folder (the
    // application's, where the suite keeps files of its own and anyone who
    // may write there can add one named like a system library that is no
    // KnownDLL: version.dll, dwmapi.dll, ...), the working folder or PATH.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32 | LOAD_LIBRARY_SEARCH_USER_DIRS);
    const std::wstring folder = executableFolder() + L"datumkontroll";
    const std::wstring library = folder + L"\\datumkontroll.dll";
    // Our Qt and run-time libraries for it and for whatever Qt loads later.
    AddDllDirectory(folder.c_str());
    HMODULE program =
        LoadLibraryExW(library.c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32 | LOAD_LIBRARY_SEARCH_USER_DIRS);
    if (!program) {
        const DWORD code = GetLastError();
        report(L"kan inte starta: " + library + L" kunde inte läsas in (" + systemText(code, library) + L")");
        return kStartFailed;
    }
    const auto programMain =
        reinterpret_cast<ProgramMain>(reinterpret_cast<void *>(GetProcAddress(program, "datumkontrollMain")));
    if (!programMain) {
        report(L"kan inte starta: " + library + L" saknar datumkontrollMain");
        return kStartFailed;
    }
    return programMain(argc, argv);
}
