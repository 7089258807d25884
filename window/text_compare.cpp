#include "window/text_compare.h"

#include <QChar>
#include <QString>

#include <algorithm>
#include <cstring>

namespace window {

// Parsed here rather than by QString's conversion, which a sort of a
// million keys would wait on.
bool asNumber(QStringView text, double &value)
{
    if (text.isEmpty() || text.size() > 40)
        return false;
    const bool negative = text.front() == u'-';
    qsizetype i = negative ? 1 : 0;
    quint64 whole = 0;
    int wholeDigits = 0;
    double fraction = 0;
    double scale = 1;
    bool digits = false;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9') {
            digits = true;
            if (point) {
                scale /= 10;
                fraction += (c - u'0') * scale;
            } else {
                whole = whole * 10 + (c - u'0');
                if (whole != 0 && ++wholeDigits > 18)
                    break;
            }
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    if (!digits)
        return false;
    if (i < text.size()) {
        // More digits than a whole number holds: the slow way, as rarely as that.
        bool ok = false;
        value = text.toDouble(&ok);
        return ok;
    }
    value = double(whole) + fraction;
    if (negative)
        value = -value;
    return true;
}

char16_t folded(char16_t c)
{
    if (c < 128)
        return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
    return QChar::toCaseFolded(c);
}

// Texts without regard to case, then with it. The equal start of two texts
// is passed over without folding: a sort compares a million texts that
// mostly differ only after their first few characters.
int compareText(QStringView left, QStringView right)
{
    const qsizetype common = std::min(left.size(), right.size());
    const char16_t *a = left.utf16();
    const char16_t *b = right.utf16();
    // Equal texts, the most common case among values that repeat, at the speed of memcmp.
    if (left.size() == right.size() && (common == 0 || std::memcmp(a, b, std::size_t(common) * sizeof(char16_t)) == 0))
        return 0;
    qsizetype start = 0;
    while (start < common && a[start] == b[start])
        ++start;
    const int bySize = left.size() == right.size() ? 0 : (left.size() < right.size() ? -1 : 1);
    // Equal as far as the shorter goes: equal folded too.
    if (start == common)
        return bySize;
    for (qsizetype i = start; i < common; ++i) {
        const char16_t x = folded(a[i]);
        const char16_t y = folded(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (bySize != 0)
        return bySize;
    // Equal but for case: the first character that differs decides.
    return a[start] < b[start] ? -1 : 1;
}

int compareTexts(QStringView left, QStringView right)
{
    double a = 0;
    double b = 0;
    const bool leftNumber = asNumber(left, a);
    const bool rightNumber = asNumber(right, b);
    if (leftNumber != rightNumber)
        return leftNumber ? -1 : 1;
    if (leftNumber)
        return a < b ? -1 : (b < a ? 1 : 0);
    return compareText(left, right);
}

bool containsFolded(QStringView text, QStringView needle)
{
    const qsizetype last = text.size() - needle.size();
    for (qsizetype at = 0; at <= last; ++at) {
        qsizetype i = 0;
        while (i < needle.size() && folded(text[at + i].unicode()) == needle[i].unicode())
            ++i;
        if (i == needle.size())
            return true;
    }
    return false;
}

std::vector<quint32> textRanks(const std::vector<QStringView> &texts, NumberOrder numbers)
{
    // 16 bytes a text: the sort moves these, not the texts.
    struct Value {
        double number;
        quint32 index;
        bool isNumber;
    };
    std::vector<Value> values(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        Value &value = values[i];
        value.index = quint32(i);
        value.number = 0;
        value.isNumber = numbers == NumberOrder::AsNumbers && asNumber(texts[i], value.number);
    }
    auto compare = [&texts](const Value &a, const Value &b) {
        if (a.isNumber != b.isNumber)
            return a.isNumber ? -1 : 1;
        if (a.isNumber)
            return a.number < b.number ? -1 : (b.number < a.number ? 1 : 0);
        return compareText(texts[a.index], texts[b.index]);
    };
    std::sort(values.begin(), values.end(), [&compare](const Value &a, const Value &b) { return compare(a, b) < 0; });
    std::vector<quint32> ranks(texts.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        ranks[values[i].index] =
            (i > 0 && compare(values[i - 1], values[i]) == 0) ? ranks[values[i - 1].index] : quint32(i);
    return ranks;
}

}  // namespace window
