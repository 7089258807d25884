/*
 * Checks the conversion between UTF-16 text and Windows-1252 bytes in both directions. Tables of
 * named rows pin down single cases, and two sweeps then cover all 256 bytes and every character of
 * the Basic Multilingual Plane. The rule behind the encoding cases is one byte for each character,
 * with a surrogate pair counted as one character and a question mark where nothing fits. The last
 * test compares the cost of encoding a text with that of one four times as long.
 */
#include "platform/code_page.h"

#include "test_files.h"
#include "tests/support/growth.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

using platform::fromWindows1252;
using platform::toWindows1252;
using platform_test::bytes;

namespace {

// A size of -1 reads up to the terminating null. Text with a null inside needs its size given:
// "a\0b" passes 3, or it would end after the first letter.
QString utf16(const char16_t *text, qsizetype size = -1)
{
    return QString::fromUtf16(text, size);
}

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
struct EncodeCase {
    const char *name;
    QString text;
    QByteArray expected;
};

// Lets GoogleTest print the row's name for the parameter instead of a dump of the object's bytes.
std::ostream &operator<<(std::ostream &out, const EncodeCase &row)
{
    return out << row.name;
}

// Best fit drops only as many marks as it must: Ǖ becomes Ü, byte DC, because that letter has a
// byte, while Ā goes all the way to A. A lone surrogate costs one question mark, as a whole pair
// does. Those literals are split before the b because b is a hex digit and would otherwise be read
// as part of the escape.
std::vector<EncodeCase> encodeCases()
{
    return {
        {"Empty", QString(), QByteArray()},
        {"Ascii", "select * from KUND;\t~", "select * from KUND;\t~"},
        {"Nul", utf16(u"a\0b", 3), bytes("a\0b")},
        {"SwedishLetters", utf16(u"åäöÅÄÖ"), bytes("\xE5\xE4\xF6\xC5\xC4\xD6")},
        {"Euro", utf16(u"5 €"), bytes("5 \x80")},
        {"AllDefinedHighControlRange", utf16(u"€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ"),
         bytes("\x80\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8E\x91\x92\x93\x94\x95\x96\x97\x98\x99"
               "\x9A\x9B\x9C\x9E\x9F")},
        {"UndefinedBytesAsC1Controls", utf16(u"\u0081\u008D\u008F\u0090\u009D"), bytes("\x81\x8D\x8F\x90\x9D")},
        {"OtherC1ControlsUnmappable", utf16(u"\u0080\u0083\u009F"), "???"},
        {"Latin1Range", utf16(u"\u00A0¡¿×ßéÿ"), bytes("\xA0\xA1\xBF\xD7\xDF\xE9\xFF")},
        {"BestFitAccentedBase", utf16(u"ĀčőĈ"), "AcoC"},
        {"BestFitDecomposesToEncodableAccented", utf16(u"ǕǞ"), bytes("\xDC\xC4")},
        {"BestFitFullwidth", utf16(u"ＡＺ１"), "AZ1"},
        {"BestFitLongS", utf16(u"ſẛ"), "ss"},
        {"BestFitEnSpace", utf16(u"a\u2002b"), "a b"},
        {"StrokedLettersAsPlainLetters", utf16(u"ŁłĐđıĦ\u2212"), "LlDdiH-"},
        {"NoDecompositionUnmappable", utf16(u"ŋþĸ"), bytes("?\xFE?")},
        {"LigatureUnmappable", utf16(u"ﬁǄ"), "??"},
        {"FractionUnmappable", utf16(u"⅓"), "?"},
        {"CjkUnmappable", utf16(u"中文"), "??"},
        {"SurrogatePairIsOneCharacter", utf16(u"a\U0001F600b"), "a?b"},
        {"TwoSurrogatePairs", utf16(u"\U0001F600\U0001D400"), "??"},
        {"LoneHighSurrogate",
         utf16(u"a\xD83D"
               u"b",
               3),
         "a?b"},
        {"LoneLowSurrogate",
         utf16(u"a\xDE00"
               u"b",
               3),
         "a?b"},
        {"HighSurrogateAtEnd", utf16(u"a\xD83D", 2), "a?"},
        {"LowThenHighAreTwo", utf16(u"\xDE00\xD83D", 2), "??"},
        {"QuestionMarkItself", "?", "?"},
    };
}

class EncodeTable : public testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeTable, EncodesLikeTheSystem)
{
    EXPECT_EQ(toWindows1252(GetParam().text), GetParam().expected);
}

// Names each test after its row, as in Rows/EncodeTable.EncodesLikeTheSystem/Euro, so that a
// single row can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Rows, EncodeTable, testing::ValuesIn(encodeCases()),
                         [](const testing::TestParamInfo<EncodeCase> &info) { return std::string(info.param.name); });

// The five bytes without a character, such as 81, decode to the control character of the same
// number, so they survive a round trip. The others from 80 to 9F decode to characters from
// elsewhere in Unicode, as 80 does to the euro sign.
TEST(CodePage, DecodesTheHighRangeAndUndefinedBytes)
{
    const struct {
        const char *name;
        QByteArray bytes;
        QString expected;
    } rows[] = {
        {"empty", QByteArray(), QString()},
        {"ascii with nul", bytes("a\0~"), utf16(u"a\0~", 3)},
        {"swedish", bytes("\xE5\xE4\xF6\xC5\xC4\xD6"), utf16(u"åäöÅÄÖ")},
        {"euro and quotes", bytes("\x80\x93x\x94"), utf16(u"€“x”")},
        {"undefined bytes", bytes("\x81\x8D\x8F\x90\x9D"), utf16(u"\u0081\u008D\u008F\u0090\u009D")},
        {"last of the range", bytes("\x9F\xA0\xFF"), utf16(u"Ÿ\u00A0ÿ")},
    };
    for (const auto &row : rows)
        EXPECT_EQ(fromWindows1252(row.bytes), row.expected) << row.name;
}

TEST(CodePage, AllBytesRoundTrip)
{
    QByteArray all(256, Qt::Uninitialized);
    for (int i = 0; i < 256; ++i)
        all[i] = static_cast<char>(i);

    const QString decoded = fromWindows1252(all);
    ASSERT_EQ(decoded.size(), 256);
    // A set keeps one of each character, so a size of 256 proves that no two bytes share one;
    // otherwise the way back could not be exact.
    const std::set<char16_t> distinct(decoded.utf16(), decoded.utf16() + decoded.size());
    EXPECT_EQ(distinct.size(), 256u) << "two bytes decode to the same character";
    EXPECT_EQ(toWindows1252(decoded), all);
}

// Every character of the Basic Multilingual Plane outside the surrogates
// becomes exactly one byte: its own where it has one, else a substitute or '?'.
TEST(CodePage, EveryBmpCharacterGivesOneByte)
{
    int exact = 0;
    int substituted = 0;
    int questionMarks = 0;
    // The counter is wider than 16 bits because a char16_t would wrap to 0 after FFFF and the loop
    // would not end.
    for (char32_t c = 0; c < 0x10000; ++c) {
        if (QChar::isSurrogate(c))
            continue;
        const QChar character{static_cast<char16_t>(c)};
        const QByteArray encoded = toWindows1252(QStringView(&character, 1));
        ASSERT_EQ(encoded.size(), 1) << "U+" << std::hex << unsigned(c);
        // Must be asked before the comparison with "?": the question mark itself encodes to that
        // byte and decodes back, so it belongs among the 256 exact ones.
        if (fromWindows1252(encoded) == QString(character))
            ++exact;
        else if (encoded == "?")
            ++questionMarks;
        else
            ++substituted;
    }
    EXPECT_EQ(exact, 256) << "each byte has exactly one character of its own";
    // Accented Latin letters and compatibility forms number in the hundreds;
    // CJK and Hangul alone make up most of the plane and have no substitute.
    EXPECT_GT(substituted, 500);
    EXPECT_GT(questionMarks, 50000);
}

// The cost of encoding grows with the text and no faster, so that a log of
// a million lines costs little more than writing it (the benchmark measures
// saving against a plain write).
TEST(CodePage, EncodingGrowsWithTheTextAndNoFaster)
{
    const QString line = QStringLiteral(
        "KUNDORDER            1234                 ÄNDRAD              "
        "12345-06-07 08:09:10");
    constexpr int kLines = 200'000;  // some 33 MB of text
    // Both texts are made before the measuring starts, so that only the encoding is timed.
    const QString text = line.repeated(kLines);
    const QString fourTimes = line.repeated(4 * kLines);
    qsizetype encoded[2] = {0, 0};
    const double growth = fbtest::growthFromNTo4N(
        [&](int lines) {
            // Tells the run with kLines from the longer one; as an index, false is 0 and true is
            // 1.
            const bool longer = lines > kLines;
            encoded[longer] = toWindows1252(longer ? fourTimes : text).size();
        },
        kLines);
    // Every character has a byte of its own.
    EXPECT_EQ(encoded[0], text.size());
    EXPECT_EQ(encoded[1], fourTimes.size());
    // The sizes above are checked in every build, the growth only where timings can be relied on.
    if (fbtest::kTimingsMeaningful) {
        EXPECT_LT(growth, fbtest::kMostLinearGrowth);
    }
}

}  // namespace
