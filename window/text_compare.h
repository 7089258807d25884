#pragma once

#include <QStringView>

#include <vector>

namespace window {

// How the table of findings compares its texts: the order of a sort and the
// filter's match, both without regard to case, fast enough for a million rows.

// A number as a key column writes it: an optional minus, digits, a fraction.
bool asNumber(QStringView text, double &value);
// The character as the order and the filter see it: case folded.
char16_t folded(char16_t c);
// Texts without regard to case, then with it: below, equal or above zero.
int compareText(QStringView left, QStringView right);
// As compareText, but numbers as numbers, before every text.
int compareTexts(QStringView left, QStringView right);
// Whether the text holds the needle, case ignored; the needle is folded already.
bool containsFolded(QStringView text, QStringView needle);

// The rank of each text among them in the order that compareTexts gives
// (compareText where numbers should stay texts): equal texts share a rank,
// and a lower rank comes first. Each text is parsed once, so that a million
// of them sort as fast as their comparisons allow.
enum class NumberOrder { AsNumbers, AsTexts };
std::vector<quint32> textRanks(const std::vector<QStringView> &texts, NumberOrder numbers);

}  // namespace window
