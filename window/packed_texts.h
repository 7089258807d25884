#pragma once

#include <QString>
#include <QStringView>

#include <initializer_list>
#include <memory>
#include <vector>

namespace window {

// Texts kept one after another in large blocks: each entry is a few texts,
// each a length and its characters, and is known by the place of its first
// length. Blocks never move once made, so an entry stays where it was
// stored until clear(). A million findings' texts take a fraction of what a
// million strings would, which each carry a header and an allocation.
class PackedTexts {
public:
    using Entry = const char16_t *;

    PackedTexts() = default;
    PackedTexts(const PackedTexts &) = delete;
    PackedTexts &operator=(const PackedTexts &) = delete;

    // Keeps the texts as one entry. Throws std::bad_alloc when no block can
    // be had; what was stored before stays.
    Entry store(std::initializer_list<const QString *> texts);
    // The index-th text of the entry, counted from 0.
    static QStringView text(Entry entry, int index);
    // The first count texts of the entry, one after another, until take
    // returns true; whether one did.
    template <typename Take>
    static bool anyOf(Entry entry, int count, Take &&take)
    {
        for (int i = 0; i < count; ++i) {
            const QStringView text = next(entry);
            if (take(text))
                return true;
        }
        return false;
    }
    // Lets go of every entry.
    void clear();

private:
    // The text at entry, and entry moved past it.
    static QStringView next(Entry &entry);
    char16_t *reserve(qsizetype count);

    std::vector<std::unique_ptr<char16_t[]>> blocks_;
    char16_t *free_ = nullptr;
    qsizetype left_ = 0;
};

}  // namespace window
