#pragma once

#include <QString>

#include <cstdio>
#include <cstdlib>

namespace fuzz {

// Non-ASCII characters as \uXXXX, so that a report is readable whatever the input held.
inline QByteArray printable(const QString &text)
{
    QByteArray out;
    for (const QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F)
            out += char(c.unicode());
        else
            out += "\\u" + QByteArray::number(c.unicode(), 16).rightJustified(4, '0');
    }
    return out;
}

// A broken property ends the run the way a sanitizer report does: libFuzzer
// sees the abort, keeps the input as a crash file, and the run fails.
[[noreturn]] inline void fail(const char *file, int line, const char *what, const QString &detail)
{
    std::fprintf(stderr, "\n%s:%d: property broken: %s\n  %s\n", file, line, what, printable(detail).constData());
    std::abort();
}

}  // namespace fuzz

#define FUZZ_CHECK(condition, what, detail)                                                                            \
    do {                                                                                                               \
        if (!(condition))                                                                                              \
            ::fuzz::fail(__FILE__, __LINE__, what, (detail));                                                          \
    } while (false)
