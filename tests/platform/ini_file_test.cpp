/*
 * Checks how IniFile finds one value in an INI file: a table of small files with the value and
 * encoding expected of them, then tests for missing files, rereading, the length limit, random
 * bytes and big files. The table rows are built in iniCases, reach IniTable as parameters, are
 * written to a scratch file and read back through a fresh IniFile. Files are written as raw bytes,
 * since encodings, byte order marks and line ends are part of what is checked.
 */
#include "platform/ini_file.h"

#include "tests/support/growth.h"
#include "tests/support/qt_printers.h"
#include "test_files.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

using platform::IniFile;
using platform_test::bytes;
using platform_test::readFile;
using platform_test::scratchFolder;
using platform_test::writeFile;

namespace {

// Gives the text in the wanted encoding with its byte order mark in front. The encoder is made
// anew in each call because it keeps state and writes the mark just once, before its first output.
QByteArray encoded(const QString &text, QStringConverter::Encoding encoding)
{
    QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
    return encoder.encode(text);
}

QByteArray utf8(const QString &text)
{
    return text.toUtf8();
}

// One row of the table: a file, the lookup to make in it and the answer. Rows that leave out the
// last field expect Utf8, and that includes the UTF-16 files and the empty one.
struct IniCase {
    // Becomes part of the test's name, so it must be unique in the table and hold just ASCII
    // letters, digits and underscores, as GoogleTest requires.
    const char *name;
    QByteArray file;
    QString section;
    QString key;
    QString defaultValue;
    QString expected;
    // How the file's text is encoded, as the connection takes it for older
    // clients: Windows-1252 only for a file in that code page.
    platform::TextEncoding encoding = platform::TextEncoding::Utf8;
};

std::ostream &operator<<(std::ostream &out, const IniCase &row)
{
    return out << row.name;
}

const QString kCommon = QStringLiteral("COMMON");
const QString kDatabaseName = QStringLiteral("DatabaseName");
const QString kFallback = QStringLiteral("fallback");

// Typical content with characters that differ between the encodings.
const QString kSwedishProfile = QStringLiteral("[COMMON]\r\nDatabaseName=server:C:\\Data\\Åre_ö.fdb\r\n");
// The value inside kSwedishProfile as it must come back from the encoded forms of it; the two
// strings have to be changed together.
const QString kSwedishValue = QStringLiteral("server:C:\\Data\\Åre_ö.fdb");

// Neighbouring rows often differ in one detail: BlanksAroundKeyAndValue has no section header and
// so gives the default, while its twin with [COMMON] in front gives "a b". Names are compared by
// case folding, which is why a capital sigma in the file matches the final sigma of the lookup.
std::vector<IniCase> iniCases()
{
    // Some rows depend on single bytes. The 0x33 after UTF-16LE text is the first half of a "3",
    // and the value must stay "12". In Windows1252InAnotherSection the value asked for is plain
    // ASCII; the byte 0xF6 in [PASSWORD] decides the encoding of the whole file. The bytes 0x80
    // 0x81 0xF6 are not valid UTF-8 and come back as U+20AC, U+0081 and U+00F6, so the byte that
    // Windows-1252 leaves undefined keeps its number.
    return {
        {"EmptyFile", QByteArray(), kCommon, kDatabaseName, kFallback, kFallback},
        {"MissingSection", bytes("[OTHER]\nDatabaseName=x\n"), kCommon, kDatabaseName, kFallback, kFallback},
        {"MissingKey", bytes("[COMMON]\nOther=1\n"), kCommon, kDatabaseName, kFallback, kFallback},
        {"KeyInOtherSection", bytes("[COMMON]\nA=1\n[PASSWORD]\nDatabaseName=x\n"), kCommon, kDatabaseName, kFallback,
         kFallback},
        {"EmptyValueIsNotDefault", bytes("[COMMON]\nDatabaseName=\n"), kCommon, kDatabaseName, kFallback, ""},
        {"BlankValueIsEmpty", bytes("[COMMON]\nDatabaseName=  \t \n"), kCommon, kDatabaseName, kFallback, ""},
        {"DefaultLosesTrailingSpaces", bytes("[COMMON]\n"), kCommon, kDatabaseName, "  pass word  ", "  pass word"},
        {"PlainValue", bytes("[COMMON]\nDatabaseName=db.fdb\n"), kCommon, kDatabaseName, kFallback, "db.fdb"},
        {"SectionCaseIgnored", bytes("[common]\nDatabaseName=x\n"), kCommon, kDatabaseName, kFallback, "x"},
        {"KeyCaseIgnored", bytes("[COMMON]\nDATABASENAME=x\n"), kCommon, kDatabaseName, kFallback, "x"},
        {"NonAsciiCaseIgnored", utf8("[LÖSENORD]\nÅsa=1\n"), "lösenord", "åSA", kFallback, "1"},
        {"CaseFoldingFinalSigma", utf8(QString::fromUtf16(u"[\u039F\u0394\u039F\u03A3]\nk=1\n")),
         QString::fromUtf16(u"\u03BF\u03B4\u03BF\u03C2"), "K", kFallback, "1"},
        {"FirstKeyWins", bytes("[COMMON]\nDatabaseName=first\ndatabasename=second\n"), kCommon, kDatabaseName,
         kFallback, "first"},
        {"OnlyFirstSectionSearched", bytes("[COMMON]\nA=1\n[OTHER]\nB=2\n[common]\nDatabaseName=late\n"), kCommon,
         kDatabaseName, kFallback, kFallback},
        {"FirstOfDuplicateSectionsWins", bytes("[COMMON]\nDatabaseName=one\n[COMMON]\nDatabaseName=two\n"), kCommon,
         kDatabaseName, kFallback, "one"},
        {"BlanksAroundKeyAndValue", bytes("  \t DatabaseName \t=  \t a b \t \n"), kCommon, kDatabaseName, kFallback,
         kFallback},
        {"BlanksAroundKeyAndValueInSection", bytes("[COMMON]\n  \t DatabaseName \t=  \t a b \t \n"), kCommon,
         kDatabaseName, kFallback, "a b"},
        {"BlanksAroundSectionName", bytes("  [ COMMON\t]  \nDatabaseName=x\n"), kCommon, kDatabaseName, kFallback, "x"},
        {"TextAfterSectionBracket", bytes("[COMMON] ; main\nDatabaseName=x\n"), kCommon, kDatabaseName, kFallback, "x"},
        {"BlankInsideKey", bytes("[COMMON]\nDatabase Name=x\n"), kCommon, "Database Name", kFallback, "x"},
        {"EqualsInValue", bytes("[COMMON]\nDatabaseName=a=b\n"), kCommon, kDatabaseName, kFallback, "a=b"},
        {"DoubleQuotesRemoved", bytes("[COMMON]\nDatabaseName=\"  a b  \"\n"), kCommon, kDatabaseName, kFallback,
         "  a b  "},
        {"SingleQuotesRemoved", bytes("[COMMON]\nDatabaseName='x'\n"), kCommon, kDatabaseName, kFallback, "x"},
        {"QuotesAfterBlanksRemoved", bytes("[COMMON]\nDatabaseName= \"x\" \n"), kCommon, kDatabaseName, kFallback, "x"},
        {"MixedQuotesKept", bytes("[COMMON]\nDatabaseName=\"x'\n"), kCommon, kDatabaseName, kFallback, "\"x'"},
        {"OnlyOnePairRemoved", bytes("[COMMON]\nDatabaseName=\"\"x\"\"\n"), kCommon, kDatabaseName, kFallback, "\"x\""},
        {"LoneQuoteKept", bytes("[COMMON]\nDatabaseName=\"\n"), kCommon, kDatabaseName, kFallback, "\""},
        {"EmptyQuotes", bytes("[COMMON]\nDatabaseName=''\n"), kCommon, kDatabaseName, kFallback, ""},
        {"InnerQuoteKept", bytes("[COMMON]\nDatabaseName=a\"b\n"), kCommon, kDatabaseName, kFallback, "a\"b"},
        {"CommentsIgnored", bytes("[COMMON]\n;DatabaseName=c1\n \t; DatabaseName=c2\nDatabaseName=real\n"), kCommon,
         kDatabaseName, kFallback, "real"},
        {"CommentedSectionIgnored", bytes(";[COMMON]\nDatabaseName=x\n"), kCommon, kDatabaseName, kFallback, kFallback},
        {"SemicolonInValueKept", bytes("[COMMON]\nDatabaseName=a;b\n"), kCommon, kDatabaseName, kFallback, "a;b"},
        {"LinesWithoutEqualsIgnored", bytes("[COMMON]\nDatabaseName\njust text\nDatabaseName=x\n"), kCommon,
         kDatabaseName, kFallback, "x"},
        {"KeysBeforeFirstSectionIgnored", bytes("DatabaseName=early\n[COMMON]\nDatabaseName=x\n"), kCommon,
         kDatabaseName, kFallback, "x"},
        {"UnclosedBracketIsNoSection", bytes("[COMMON]\n[OTHER\nDatabaseName=x\n"), kCommon, kDatabaseName, kFallback,
         "x"},
        {"CrLfLineEnds", bytes("[COMMON]\r\nA=1\r\nDatabaseName=x\r\nB=2\r\n"), kCommon, kDatabaseName, kFallback, "x"},
        {"CrLineEnds", bytes("[COMMON]\rA=1\rDatabaseName=x\rB=2\r"), kCommon, kDatabaseName, kFallback, "x"},
        {"NoTrailingLineEnd", bytes("[COMMON]\nDatabaseName=last"), kCommon, kDatabaseName, kFallback, "last"},
        {"NulLinesSkipped", bytes("\0\0\n[COMMON]\n\0\nDatabaseName=x\n"), kCommon, kDatabaseName, kFallback, "x"},
        {"NulInValueKept", bytes("[COMMON]\nDatabaseName=a\0b\n"), kCommon, kDatabaseName, kFallback,
         QString::fromUtf16(u"a\0b", 3)},
        {"Utf16LeWithBom", encoded(kSwedishProfile, QStringConverter::Utf16LE), kCommon, kDatabaseName, kFallback,
         kSwedishValue},
        {"Utf16BeWithBom", encoded(kSwedishProfile, QStringConverter::Utf16BE), kCommon, kDatabaseName, kFallback,
         kSwedishValue},
        {"Utf8WithBom", encoded(kSwedishProfile, QStringConverter::Utf8), kCommon, kDatabaseName, kFallback,
         kSwedishValue},
        {"Utf8WithoutBom", utf8(kSwedishProfile), kCommon, kDatabaseName, kFallback, kSwedishValue},
        {"Windows1252Fallback", bytes("[COMMON]\r\nDatabaseName=server:C:\\Data\\\xC5re_\xF6.fdb\r\n"), kCommon,
         kDatabaseName, kFallback, kSwedishValue, platform::TextEncoding::Windows1252},
        {"Windows1252EuroAndUndefinedByte", bytes("[COMMON]\nDatabaseName=\x80\x81\xF6\n"), kCommon, kDatabaseName,
         kFallback, QString::fromUtf16(u"\u20AC\u0081\u00F6"), platform::TextEncoding::Windows1252},
        {"Windows1252InAnotherSection", bytes("[PASSWORD]\nSYSDBA=l\xF6sen\n[COMMON]\nDatabaseName=x\n"), kCommon,
         kDatabaseName, kFallback, "x", platform::TextEncoding::Windows1252},
        {"Utf16LeOddLengthDropsLastByte",
         encoded(QStringLiteral("[COMMON]\nDatabaseName=12"), QStringConverter::Utf16LE) + bytes("\x33"), kCommon,
         kDatabaseName, kFallback, "12"},
        {"Utf16BeOddLengthDropsLastByte",
         encoded(QStringLiteral("[COMMON]\nDatabaseName=12"), QStringConverter::Utf16BE) + bytes("\x00"), kCommon,
         kDatabaseName, kFallback, "12"},
        {"Utf16LeBomOnly", bytes("\xFF\xFE"), kCommon, kDatabaseName, kFallback, kFallback},
        {"Utf16LeNonBmpValue",
         encoded(QStringLiteral("[COMMON]\nDatabaseName=a\U0001F600b\n"), QStringConverter::Utf16LE), kCommon,
         kDatabaseName, kFallback, QStringLiteral("a\U0001F600b")},
    };
}

class IniTable : public testing::TestWithParam<IniCase> {};

// Asks for the value and the encoding through separate IniFile objects, so encoding() has to work
// without a readString() before it. The last check compares the file with the bytes it started
// from.
TEST_P(IniTable, ReadsValueLikeTheSystem)
{
    const IniCase &row = GetParam();
    QTemporaryDir dir(scratchFolder() + QStringLiteral("/ini-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("tovek.ini"));
    ASSERT_TRUE(writeFile(path, row.file));

    EXPECT_EQ(IniFile(path).readString(row.section, row.key, row.defaultValue), row.expected);
    EXPECT_EQ(IniFile(path).encoding(), row.encoding);
    EXPECT_EQ(readFile(path), row.file) << "the file must never be written";
}

INSTANTIATE_TEST_SUITE_P(Rows, IniTable, testing::ValuesIn(iniCases()),
                         [](const testing::TestParamInfo<IniCase> &info) { return std::string(info.param.name); });

// A file that cannot be read counts as an empty one: the default comes back and the encoding is
// Utf8. The folder row matters because a path can exist and still have no content to read.
TEST(IniFile, MissingFileOrFolderGivesDefault)
{
    QTemporaryDir dir(scratchFolder() + QStringLiteral("/ini-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    const struct {
        const char *name;
        QString path;
    } rows[] = {
        {"no such file", dir.filePath(QStringLiteral("tovek.ini"))},
        {"no such folder", dir.filePath(QStringLiteral("missing/tovek.ini"))},
        {"a folder, not a file", dir.path()},
        {"empty path", QString()},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(IniFile(row.path).readString(kCommon, kDatabaseName, kFallback), kFallback) << row.name;
        EXPECT_EQ(IniFile(row.path).readString(kCommon, kDatabaseName, QString()), QString()) << row.name;
        EXPECT_EQ(IniFile(row.path).encoding(), platform::TextEncoding::Utf8) << row.name;
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("tovek.ini")))) << "reading must not create it";
}

// One object is kept through the whole test and made before the file exists, so it must hold the
// path and not the content. The two files written have the same length, "one" against "two", so an
// answer remembered by file size would show.
TEST(IniFile, ReadsTheFileAgainOnEveryCall)
{
    QTemporaryDir dir(scratchFolder() + QStringLiteral("/ini-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("tovek.ini"));
    const IniFile ini(path);
    EXPECT_EQ(ini.readString(kCommon, kDatabaseName, kFallback), kFallback);
    ASSERT_TRUE(writeFile(path, "[COMMON]\nDatabaseName=one\n"));
    EXPECT_EQ(ini.readString(kCommon, kDatabaseName, kFallback), "one");
    ASSERT_TRUE(writeFile(path, "[COMMON]\nDatabaseName=two\n"));
    EXPECT_EQ(ini.readString(kCommon, kDatabaseName, kFallback), "two");
}

// The limit counts UTF-16 units of the value after quotes are removed, and it applies to the
// default as well. In the quoted row 3002 characters follow the "=", and the 2047 are counted from
// inside the quotes. The 2048 non-ASCII letters take 4096 bytes in UTF-8, so counting bytes would
// cut too early.
TEST(IniFile, LongValuesAreCutToTheBuffer)
{
    QTemporaryDir dir(scratchFolder() + QStringLiteral("/ini-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("tovek.ini"));
    QString value;
    // The letters run through the alphabet so that a cut at the wrong place changes the text: the
    // last character kept, at index 2046, is 's', since 2046 % 26 is 18.
    for (int i = 0; i < 3000; ++i)
        value += QChar(u'a' + i % 26);
    const QString first2047 = value.left(2047);
    ASSERT_EQ(IniFile::kMaxValueLength, 2047);

    const struct {
        const char *name;
        QString line;
        QString defaultValue;
        QString expected;
    } rows[] = {
        {"3000 characters", QStringLiteral("DatabaseName=") + value, kFallback, first2047},
        {"3000 characters in quotes", QStringLiteral("DatabaseName=\"") + value + u'"', kFallback, first2047},
        {"exactly 2047", QStringLiteral("DatabaseName=") + first2047, kFallback, first2047},
        {"2048 non-ASCII", QStringLiteral("DatabaseName=") + QString(2048, u'ö'), kFallback, QString(2047, u'ö')},
        {"long default", QStringLiteral("Other=1"), value, first2047},
    };
    for (const auto &row : rows) {
        ASSERT_TRUE(writeFile(path, (QStringLiteral("[COMMON]\r\n") + row.line + QStringLiteral("\r\n")).toUtf8()));
        EXPECT_EQ(IniFile(path).readString(kCommon, kDatabaseName, row.defaultValue), row.expected) << row.name;
    }
}

// Random bytes must neither crash the reader nor hide a valid entry that
// follows them on a line of its own.
TEST(IniFile, SurvivesRandomBytes)
{
    QTemporaryDir dir(scratchFolder() + QStringLiteral("/ini-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("tovek.ini"));
    // A fixed seed gives the same sequence in every run, so the round number in a failure message
    // is enough to find the bytes again.
    QRandomGenerator random(20240611);
    for (int round = 0; round < 300; ++round) {
        // The length is 1 to 4095, since the upper bound is excluded; it is never 0, so garbage[0]
        // below exists.
        QByteArray garbage(random.bounded(1, 4096), Qt::Uninitialized);
        for (char &byte : garbage)
            byte = static_cast<char>(random.bounded(256));

        ASSERT_TRUE(writeFile(path, garbage));
        const QString anything = IniFile(path).readString(kCommon, kDatabaseName, kFallback);
        EXPECT_LE(anything.size(), IniFile::kMaxValueLength) << "round " << round;

        // No byte order mark in front, and no section header among the garbage.
        garbage[0] = 'x';
        // With a '[' left in, a chance "[common]" would be the first such section, and the entry
        // added below would not be searched.
        garbage.replace('[', '_');
        // The leading line end closes the garbage's last line, so that the header stands on a line
        // of its own.
        ASSERT_TRUE(writeFile(path, garbage + "\n[COMMON]\nDatabaseName=found\n"));
        EXPECT_EQ(IniFile(path).readString(kCommon, kDatabaseName, kFallback), "found") << "round " << round;
    }
}

class IniBigFile : public testing::TestWithParam<const char *> {};

// A big file: one section of entries of 100 bytes, the wanted key last. The
// time to find it grows with the file and no faster.
TEST_P(IniBigFile, IsReadInTimeThatGrowsWithTheFile)
{
    const bool ansi = std::string(GetParam()) == "Windows1252";
    QTemporaryDir dir(scratchFolder() + QStringLiteral("/ini-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    QByteArray chunk;
    // An entry is "Key", a number of one to three digits, "=", 90 letters and a line end: 97 to 99
    // bytes, which makes 98,890 bytes for the 1000 of them. Keys repeat from chunk to chunk; none
    // of them is the key looked for.
    for (int i = 0; i < 1000; ++i)
        chunk += QByteArray("Key") + QByteArray::number(i) + '=' + QByteArray(90, 'v') + "\r\n";
    // n and 4n chunks of some 100 kB: files of 13 and 51 MB.
    constexpr int kChunks = 128;
    // Files exist for kChunks and 4 * kChunks and no other count; a read for another count would
    // give the default and fail the check of values below.
    auto pathFor = [&](int chunks) { return dir.filePath(QStringLiteral("tovek-%1.ini").arg(chunks)); };
    for (const int chunks : {kChunks, 4 * kChunks}) {
        QFile file(pathFor(chunks));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The byte 0xF6 followed by "=" is not valid UTF-8, so the whole file counts as
        // Windows-1252 although the rest is ASCII.
        file.write(ansi ? "[COMMON]\r\nKey\xF6=1\r\n" : "[COMMON]\r\n");
        for (int i = 0; i < chunks; ++i)
            ASSERT_EQ(file.write(chunk), chunk.size());
        // The wanted entry is the last, so the search has to pass the whole section. The file is
        // closed at the end of this loop step, which flushes it before any timing starts.
        file.write("DatabaseName=at the end\r\n");
    }

    // Keeps the answer of each measured read. A read that failed early would be fast and could
    // make the growth look good, so the answers are checked before the time.
    QStringList values;
    const double growth = fbtest::growthFromNTo4N(
        [&](int chunks) { values << IniFile(pathFor(chunks)).readString(kCommon, kDatabaseName, kFallback); }, kChunks);

    ASSERT_FALSE(values.isEmpty());
    EXPECT_EQ(values.count(QStringLiteral("at the end")), values.size());
    if (fbtest::kTimingsMeaningful) {
        EXPECT_LT(growth, fbtest::kMostLinearGrowth);
    }
}

INSTANTIATE_TEST_SUITE_P(Encodings, IniBigFile, testing::Values("Utf8", "Windows1252"),
                         [](const testing::TestParamInfo<const char *> &info) { return std::string(info.param); });

}  // namespace
