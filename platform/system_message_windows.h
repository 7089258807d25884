#pragma once

// The system's text for an error code, for the program's own libraries and
// for the two small starters in the suite's folder, which use no Qt and
// include this alone.
#include <windows.h>

#include <string>

namespace platform {

// The system's text for code, without trailing blanks, line breaks or
// periods, its inserts filled: %1 with insert (the file a loader's error is
// about, "%1 is not a valid Win32 application"), every other one left out,
// as nothing here knows what it would stand for. FormatMessage would fill
// them itself from an argument list it reads blindly, past the end of one
// that is too short; so the text comes with its inserts as they stand and
// they are filled here. Empty where the system has no text for code.
inline std::wstring systemMessage(DWORD code, const std::wstring &insert = std::wstring())
{
    wchar_t *buffer = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
    const std::wstring raw = length > 0 ? std::wstring(buffer, length) : std::wstring();
    LocalFree(buffer);

    std::wstring text;
    bool leftOut = false;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const wchar_t c = raw[i];
        if (c != L'%' || i + 1 >= raw.size()) {
            text += c;
            continue;
        }
        const wchar_t next = raw[i + 1];
        if (next == L'%') {
            text += L'%';
            ++i;
            continue;
        }
        if (next < L'1' || next > L'9') {
            text += c;
            continue;
        }
        // %n, up to two digits, and an optional printf form between "!"s.
        std::size_t end = i + 2;
        if (end < raw.size() && raw[end] >= L'0' && raw[end] <= L'9')
            ++end;
        const int number = std::stoi(raw.substr(i + 1, end - i - 1));
        if (end < raw.size() && raw[end] == L'!') {
            const std::size_t close = raw.find(L'!', end + 1);
            if (close != std::wstring::npos)
                end = close + 1;
        }
        if (number == 1 && !insert.empty())
            text += insert;
        else
            leftOut = true;
        i = end - 1;
    }
    // An insert left out leaves its blanks behind: "the file  is", "for .".
    if (leftOut) {
        for (std::size_t at; (at = text.find(L"  ")) != std::wstring::npos;)
            text.erase(at, 1);
        for (std::size_t at; (at = text.find(L" .")) != std::wstring::npos;)
            text.erase(at, 1);
    }
    while (!text.empty() &&
           (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' || text.back() == L'.'))
        text.pop_back();
    while (!text.empty() && text.front() == L' ')
        text.erase(0, 1);
    return text;
}

}  // namespace platform
