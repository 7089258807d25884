#pragma once

#include <QString>

#include <windows.h>

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <string>

namespace wintest {

// A screen buffer of the process's console, made for a test and never shown,
// wide and tall enough that nothing written to it scrolls: what is written
// can be read back as the console shows it, and the test's own output is
// left alone. Where the process has no console, one is made for the
// buffer's life. Wine gives a program a console only when it runs in a
// terminal (its standard streams all redirected, as under CTest, it has none
// and can make none without a display), so there the cases that need one
// run under a pseudo-terminal: script -qec "wine TEST.exe" /dev/null.
class ConsoleScreenBuffer {
public:
    ConsoleScreenBuffer()
    {
        handle_ = make();
        if (handle_ == INVALID_HANDLE_VALUE && AllocConsole()) {
            madeConsole_ = true;
            handle_ = make();
        }
        if (handle_ == INVALID_HANDLE_VALUE) {
            failure_ =
                QStringLiteral("no console to write to (error %1); under Wine, run in a terminal").arg(GetLastError());
            return;
        }
        if (!SetConsoleScreenBufferSize(handle_, COORD{kColumns, kRows})) {
            failure_ = QStringLiteral("the buffer keeps its size (error %1)").arg(GetLastError());
            return;
        }
        const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle_), _O_WRONLY | _O_BINARY);
        if (descriptor >= 0)
            stream_ = _fdopen(descriptor, "wb");
        if (!stream_)
            failure_ = QStringLiteral("no C stream on the buffer");
    }
    ~ConsoleScreenBuffer()
    {
        // The stream owns the handle once it is made.
        if (stream_)
            std::fclose(stream_);
        else if (handle_ != INVALID_HANDLE_VALUE)
            CloseHandle(handle_);
        if (madeConsole_)
            FreeConsole();
    }
    ConsoleScreenBuffer(const ConsoleScreenBuffer &) = delete;
    ConsoleScreenBuffer &operator=(const ConsoleScreenBuffer &) = delete;

    // Empty when the buffer can be written and read.
    const QString &failure() const { return failure_; }
    std::FILE *stream() const { return stream_; }
    // How many characters it holds.
    static constexpr qsizetype capacity() { return qsizetype(kColumns) * kRows; }

    // The first count characters shown, row after row from the top left.
    QString shown(qsizetype count) const
    {
        std::wstring cells(std::size_t(count), L'\0');
        DWORD read = 0;
        if (!ReadConsoleOutputCharacterW(handle_, cells.data(), DWORD(count), COORD{0, 0}, &read))
            return QStringLiteral("<not readable: error %1>").arg(GetLastError());
        return QString::fromWCharArray(cells.data(), qsizetype(read));
    }

private:
    static constexpr SHORT kColumns = 200;
    static constexpr SHORT kRows = 300;

    static HANDLE make()
    {
        return CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                         CONSOLE_TEXTMODE_BUFFER, nullptr);
    }

    HANDLE handle_ = INVALID_HANDLE_VALUE;
    bool madeConsole_ = false;
    std::FILE *stream_ = nullptr;
    QString failure_;
};

}  // namespace wintest
