// The saved log is written in Windows-1252 and old settings files are read
// from it, so every byte string must decode and every text must encode: one
// byte per character (a character outside the BMP is one character), and
// bytes -> text -> bytes must give the same bytes back.
#include "fuzz_check.h"

#include "platform/code_page.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// Characters as a user counts them: a valid surrogate pair is one, a lone surrogate one too.
qsizetype characterCount(QStringView text)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        ++count;
    }
    return count;
}

void checkEncoding(QStringView text)
{
    const QByteArray bytes = platform::toWindows1252(text);
    FUZZ_CHECK(bytes.size() == characterCount(text), "not one byte per character", text.toString());
    for (qsizetype i = 0, out = 0; i < text.size(); ++i, ++out) {
        const char16_t c = text[i].unicode();
        if (c < 0x80)
            FUZZ_CHECK(bytes[out] == char(c), "an ASCII character changed", text.toString());
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            FUZZ_CHECK(bytes[out] == '?', "a character outside the BMP is not '?'", text.toString());
            ++i;
        }
    }
    // Whatever came out is plain Windows-1252: it reads back and encodes to itself.
    const QString decoded = platform::fromWindows1252(bytes);
    FUZZ_CHECK(platform::toWindows1252(decoded) == bytes, "encoding is not stable", text.toString());
}

void checkDecoding(QByteArrayView bytes)
{
    const QString text = platform::fromWindows1252(bytes);
    FUZZ_CHECK(text.size() == bytes.size(), "not one character per byte", QString::fromLatin1(bytes));
    for (const QChar c : text)
        FUZZ_CHECK(!c.isSurrogate(), "a byte decoded to half a character", QString::fromLatin1(bytes));
    FUZZ_CHECK(platform::toWindows1252(text) == bytes, "bytes -> text -> bytes changed the bytes",
               QString::fromLatin1(bytes));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    checkDecoding(bytes);
    // The same bytes as UTF-16 (any unit, lone surrogates included) and as UTF-8.
    QString units(qsizetype(size / 2), Qt::Uninitialized);
    std::memcpy(units.data(), data, size / 2 * 2);
    checkEncoding(units);
    checkEncoding(QString::fromUtf8(bytes));
    return 0;
}
