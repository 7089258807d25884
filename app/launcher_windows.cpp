// datumkontroll.exe and datumkontroll.com: the two files the program puts
// into the suite's folder, beside tovek.ini and the suite's own programs and
// libraries. Everything else (the program's code, Qt, the compiler's
// run-time libraries, plugins, translations) lies in the folder
// "datumkontroll" beside them, so that no name of ours can meet one of the
// suite's: another program's Qt6Core.dll or qt.conf in the suite's folder
// stays as it is, and ours is never taken for it.
//
// This file uses no Qt and is linked with the C and C++ run-time libraries
// inside, so that it needs nothing from either folder before it has chosen
// where to load from.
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

std::wstring systemText(DWORD code)
{
    wchar_t *buffer = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
    std::wstring text = length ? std::wstring(buffer, length) : std::wstring();
    LocalFree(buffer);
    while (!text.empty() &&
           (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' || text.back() == L'.'))
        text.pop_back();
    if (text.empty())
        text = L"fel " + std::to_wstring(code);
    return text;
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
    MessageBoxW(nullptr, text.c_str(), L"Datumkontroll", MB_OK | MB_ICONERROR);
#endif
}

}  // namespace

int main(int argc, char *argv[])
{
    // From here on a library asked for by name comes from the suite's folder
    // (the application's), folders added on purpose or the system's, never
    // from the working folder, where anyone may have put a DLL.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    const std::wstring library = executableFolder() + L"datumkontroll\\datumkontroll.dll";
    // Its own folder first for the libraries it needs in turn: our Qt
    // before any other in the suite's folder.
    HMODULE program =
        LoadLibraryExW(library.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    if (!program) {
        const DWORD code = GetLastError();
        report(L"kan inte starta: " + library + L" kunde inte läsas in (" + systemText(code) + L")");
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
