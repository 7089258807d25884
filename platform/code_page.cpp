#include "platform/code_page.h"

#include <array>
#include <utility>
#include <cstdint>

namespace platform {
namespace {

constexpr char kUnmappable = '?';

// 0x80-0x9F of Windows-1252. The five bytes the code page leaves undefined
// stand for the C1 control of the same number, as the system decodes them.
constexpr std::array<char16_t, 32> kHighControlRange = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

constexpr std::array<char16_t, 256> makeDecodeTable()
{
    std::array<char16_t, 256> table{};
    for (int byte = 0; byte < 256; ++byte)
        table[byte] = static_cast<char16_t>(byte);
    for (int i = 0; i < 32; ++i)
        table[0x80 + i] = kHighControlRange[i];
    return table;
}

constexpr std::array<char16_t, 256> kDecodeTable = makeDecodeTable();

// The byte of an exact equivalent, or 0 when there is none (U+0000 itself is
// handled by the caller, being the only character that maps to byte 0).
unsigned char exactByte(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<unsigned char>(c);
    for (int i = 0; i < 32; ++i) {
        if (kHighControlRange[i] == c)
            return static_cast<unsigned char>(0x80 + i);
    }
    return 0;
}

bool isMark(char16_t c)
{
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing: return true;
    default: return false;
    }
}

// Best fit: follow the canonical and compatibility decompositions (Ā -> A +
// macron, Ａ -> A, ſ -> s) until the leading character has an exact byte.
// Only a decomposition of one base character plus combining marks counts; a
// ligature or fraction (ﬁ -> "fi", ⅓ -> "1⁄3") gives '?', since keeping just
// its first character would silently turn one word or number into another.
// Letters drawn with a stroke or bar have no decomposition, yet the system
// writes each as its plain letter (Ł -> L); so does the minus sign as '-'.
constexpr std::pair<char16_t, char> kPlainLetters[] = {
    {u'\u0110', 'D'}, {u'\u0111', 'd'}, {u'\u0126', 'H'}, {u'\u0127', 'h'}, {u'\u0131', 'i'}, {u'\u0141', 'L'},
    {u'\u0142', 'l'}, {u'\u0166', 'T'}, {u'\u0167', 't'}, {u'\u0180', 'b'}, {u'\u0197', 'I'}, {u'\u019A', 'l'},
    {u'\u01B5', 'Z'}, {u'\u01B6', 'z'}, {u'\u01E4', 'G'}, {u'\u01E5', 'g'}, {u'\u2212', '-'},
};

unsigned char bestFitByte(char16_t c)
{
    for (const auto &[letter, plain] : kPlainLetters)
        if (c == letter)
            return static_cast<unsigned char>(plain);
    for (int depth = 0; depth < 8; ++depth) {
        if (QChar::decompositionTag(c) == QChar::NoDecomposition)
            return kUnmappable;
        const QString parts = QChar::decomposition(c);
        if (parts.isEmpty() || parts.at(0).isSurrogate())
            return kUnmappable;
        for (qsizetype i = 1; i < parts.size(); ++i) {
            if (!isMark(parts.at(i).unicode()))
                return kUnmappable;
        }
        c = parts.at(0).unicode();
        if (c == 0)
            return kUnmappable;
        if (const unsigned char byte = exactByte(c))
            return byte;
    }
    return kUnmappable;
}

// One byte per UTF-16 unit, built once on first use so that encoding a text
// costs one table look-up per character and no allocation. Entries for
// surrogates are '?'; pairs are collapsed by the caller.
struct EncodeTable {
    std::array<unsigned char, 0x10000> bytes;

    EncodeTable()
    {
        bytes[0] = 0;
        for (std::uint32_t c = 1; c < 0x10000; ++c) {
            const auto unit = static_cast<char16_t>(c);
            unsigned char byte = exactByte(unit);
            if (byte == 0)
                byte = QChar::isSurrogate(unit) ? kUnmappable : bestFitByte(unit);
            bytes[c] = byte;
        }
    }
};

const EncodeTable &encodeTable()
{
    // Trivially destructible, so no order-of-destruction concerns at exit.
    static const EncodeTable table;
    return table;
}

}  // namespace

QByteArray toWindows1252(QStringView text)
{
    const auto &bytes = encodeTable().bytes;
    QByteArray result(text.size(), Qt::Uninitialized);
    char *out = result.data();
    const char16_t *in = text.utf16();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = in[i];
        // A character outside the BMP is one character: one '?'.
        if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(in[i + 1]))
            ++i;
        *out++ = static_cast<char>(bytes[c]);
    }
    result.truncate(out - result.constData());
    return result;
}

QString fromWindows1252(QByteArrayView bytes)
{
    QString result(bytes.size(), Qt::Uninitialized);
    auto *out = reinterpret_cast<char16_t *>(result.data());
    for (const char byte : bytes)
        *out++ = kDecodeTable[static_cast<unsigned char>(byte)];
    return result;
}

}  // namespace platform
