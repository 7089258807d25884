/*
 * Packs groups of texts into large character blocks and reads them back as views. Storing measures
 * the whole group first, reserves that many characters in one piece, then writes each text as its
 * length and characters; reading walks those lengths forward from the entry's start. The views
 * point into the blocks, so they end with clear() just as the entries do.
 */
#include "window/packed_texts.h"

#include <algorithm>
#include <cstring>

namespace window {

namespace {

// Characters per block: 1 MB, so that growing never copies what is there.
constexpr qsizetype kBlockChars = qsizetype(1) << 19;
// A length of up to 0x7FFF takes one character, a longer one two.
constexpr char16_t kLongLength = 0x8000;

qsizetype storedSize(const QString &text)
{
    return (text.size() < kLongLength ? 1 : 2) + text.size();
}

char16_t *storeText(char16_t *at, const QString &text)
{
    const qsizetype size = text.size();
    // A size of 40000 is written as 0x8000 | 1 and then 7232; next() gets it back as (1 << 15) |
    // 7232.
    if (size < kLongLength) {
        *at++ = char16_t(size);
    } else {
        *at++ = char16_t(kLongLength | (size >> 15));
        *at++ = char16_t(size & 0x7FFF);
    }
    std::memcpy(at, text.utf16(), std::size_t(size) * sizeof(char16_t));
    return at + size;
}

}  // namespace

PackedTexts::Entry PackedTexts::store(std::initializer_list<const QString *> texts)
{
    qsizetype size = 0;
    for (const QString *text : texts)
        size += storedSize(*text);
    char16_t *const entry = reserve(size);
    char16_t *at = entry;
    for (const QString *text : texts)
        at = storeText(at, *text);
    return entry;
}

QStringView PackedTexts::next(Entry &entry)
{
    qsizetype size = *entry++;
    if (size & kLongLength)
        size = ((size & ~qsizetype(kLongLength)) << 15) | *entry++;
    const QStringView text(entry, size);
    entry += size;
    return text;
}

QStringView PackedTexts::text(Entry entry, int index)
{
    for (int i = 0; i < index; ++i)
        next(entry);
    return next(entry);
}

void PackedTexts::clear()
{
    blocks_.clear();
    free_ = nullptr;
    left_ = 0;
}

char16_t *PackedTexts::reserve(qsizetype count)
{
    // What is left of the current block stays unused from here on. The members change only after
    // the new block is held, so a failed allocation leaves them as they were.
    if (count > left_) {
        const qsizetype size = std::max(count, kBlockChars);
        blocks_.push_back(std::unique_ptr<char16_t[]>(new char16_t[std::size_t(size)]));
        free_ = blocks_.back().get();
        left_ = size;
    }
    char16_t *at = free_;
    free_ += count;
    left_ -= count;
    return at;
}

}  // namespace window
