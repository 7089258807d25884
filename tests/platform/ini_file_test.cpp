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

QByteArray encoded(const QString &text, QStringConverter::Encoding encoding)
{
    QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
    return encoder.encode(text);
}

QByteArray utf8(const QString &text)
{
    return text.toUtf8();
}

struct IniCase {
    const char *name;
    QByteArray file;
    QString section;
    QString key;
    QString defaultValue;
    QString expected;
};

std::ostream &operator<<(std::ostream &out, const IniCase &row)
{
    return out << row.name;
}

const QString Common = QStringLiteral("COMMON");
const QString DatabaseName = QStringLiteral("DatabaseName");
const QString Fallback = QStringLiteral("fallback");

// Typical content with characters that differ between the encodings.
const QString SwedishProfile = QStringLiteral("[COMMON]\r\nDatabaseName=server:C:\\Data\\Åre_ö.fdb\r\n");
const QString SwedishValue = QStringLiteral("server:C:\\Data\\Åre_ö.fdb");

std::vector<IniCase> iniCases()
{
    return {
        {"EmptyFile", QByteArray(), Common, DatabaseName, Fallback, Fallback},
        {"MissingSection", bytes("[OTHER]\nDatabaseName=x\n"), Common, DatabaseName, Fallback, Fallback},
        {"MissingKey", bytes("[COMMON]\nOther=1\n"), Common, DatabaseName, Fallback, Fallback},
        {"KeyInOtherSection", bytes("[COMMON]\nA=1\n[PASSWORD]\nDatabaseName=x\n"), Common, DatabaseName,
         Fallback, Fallback},
        {"EmptyValueIsNotDefault", bytes("[COMMON]\nDatabaseName=\n"), Common, DatabaseName, Fallback, ""},
        {"BlankValueIsEmpty", bytes("[COMMON]\nDatabaseName=  \t \n"), Common, DatabaseName, Fallback, ""},
        {"DefaultLosesTrailingSpaces", bytes("[COMMON]\n"), Common, DatabaseName, "  pass word  ",
         "  pass word"},
        {"PlainValue", bytes("[COMMON]\nDatabaseName=db.fdb\n"), Common, DatabaseName, Fallback, "db.fdb"},
        {"SectionCaseIgnored", bytes("[common]\nDatabaseName=x\n"), Common, DatabaseName, Fallback, "x"},
        {"KeyCaseIgnored", bytes("[COMMON]\nDATABASENAME=x\n"), Common, DatabaseName, Fallback, "x"},
        {"NonAsciiCaseIgnored", utf8("[LÖSENORD]\nÅsa=1\n"), "lösenord", "åSA", Fallback, "1"},
        {"CaseFoldingFinalSigma", utf8(QString::fromUtf16(u"[\u039F\u0394\u039F\u03A3]\nk=1\n")),
         QString::fromUtf16(u"\u03BF\u03B4\u03BF\u03C2"), "K", Fallback, "1"},
        {"FirstKeyWins", bytes("[COMMON]\nDatabaseName=first\ndatabasename=second\n"), Common, DatabaseName,
         Fallback, "first"},
        {"OnlyFirstSectionSearched", bytes("[COMMON]\nA=1\n[OTHER]\nB=2\n[common]\nDatabaseName=late\n"),
         Common, DatabaseName, Fallback, Fallback},
        {"FirstOfDuplicateSectionsWins", bytes("[COMMON]\nDatabaseName=one\n[COMMON]\nDatabaseName=two\n"),
         Common, DatabaseName, Fallback, "one"},
        {"BlanksAroundKeyAndValue", bytes("  \t DatabaseName \t=  \t a b \t \n"), Common, DatabaseName,
         Fallback, Fallback},
        {"BlanksAroundKeyAndValueInSection", bytes("[COMMON]\n  \t DatabaseName \t=  \t a b \t \n"), Common,
         DatabaseName, Fallback, "a b"},
        {"BlanksAroundSectionName", bytes("  [ COMMON\t]  \nDatabaseName=x\n"), Common, DatabaseName,
         Fallback, "x"},
        {"TextAfterSectionBracket", bytes("[COMMON] ; main\nDatabaseName=x\n"), Common, DatabaseName,
         Fallback, "x"},
        {"BlankInsideKey", bytes("[COMMON]\nDatabase Name=x\n"), Common, "Database Name", Fallback, "x"},
        {"EqualsInValue", bytes("[COMMON]\nDatabaseName=a=b\n"), Common, DatabaseName, Fallback, "a=b"},
        {"DoubleQuotesRemoved", bytes("[COMMON]\nDatabaseName=\"  a b  \"\n"), Common, DatabaseName, Fallback,
         "  a b  "},
        {"SingleQuotesRemoved", bytes("[COMMON]\nDatabaseName='x'\n"), Common, DatabaseName, Fallback, "x"},
        {"QuotesAfterBlanksRemoved", bytes("[COMMON]\nDatabaseName= \"x\" \n"), Common, DatabaseName, Fallback,
         "x"},
        {"MixedQuotesKept", bytes("[COMMON]\nDatabaseName=\"x'\n"), Common, DatabaseName, Fallback, "\"x'"},
        {"OnlyOnePairRemoved", bytes("[COMMON]\nDatabaseName=\"\"x\"\"\n"), Common, DatabaseName, Fallback,
         "\"x\""},
        {"LoneQuoteKept", bytes("[COMMON]\nDatabaseName=\"\n"), Common, DatabaseName, Fallback, "\""},
        {"EmptyQuotes", bytes("[COMMON]\nDatabaseName=''\n"), Common, DatabaseName, Fallback, ""},
        {"InnerQuoteKept", bytes("[COMMON]\nDatabaseName=a\"b\n"), Common, DatabaseName, Fallback, "a\"b"},
        {"CommentsIgnored", bytes("[COMMON]\n;DatabaseName=c1\n \t; DatabaseName=c2\nDatabaseName=real\n"),
         Common, DatabaseName, Fallback, "real"},
        {"CommentedSectionIgnored", bytes(";[COMMON]\nDatabaseName=x\n"), Common, DatabaseName, Fallback,
         Fallback},
        {"SemicolonInValueKept", bytes("[COMMON]\nDatabaseName=a;b\n"), Common, DatabaseName, Fallback, "a;b"},
        {"LinesWithoutEqualsIgnored", bytes("[COMMON]\nDatabaseName\njust text\nDatabaseName=x\n"), Common,
         DatabaseName, Fallback, "x"},
        {"KeysBeforeFirstSectionIgnored", bytes("DatabaseName=early\n[COMMON]\nDatabaseName=x\n"), Common,
         DatabaseName, Fallback, "x"},
        {"UnclosedBracketIsNoSection", bytes("[COMMON]\n[OTHER\nDatabaseName=x\n"), Common, DatabaseName,
         Fallback, "x"},
        {"CrLfLineEnds", bytes("[COMMON]\r\nA=1\r\nDatabaseName=x\r\nB=2\r\n"), Common, DatabaseName, Fallback,
         "x"},
        {"CrLineEnds", bytes("[COMMON]\rA=1\rDatabaseName=x\rB=2\r"), Common, DatabaseName, Fallback, "x"},
        {"NoTrailingLineEnd", bytes("[COMMON]\nDatabaseName=last"), Common, DatabaseName, Fallback, "last"},
        {"NulLinesSkipped", bytes("\0\0\n[COMMON]\n\0\nDatabaseName=x\n"), Common, DatabaseName, Fallback,
         "x"},
        {"NulInValueKept", bytes("[COMMON]\nDatabaseName=a\0b\n"), Common, DatabaseName, Fallback,
         QString::fromUtf16(u"a\0b", 3)},
        {"Utf16LeWithBom", encoded(SwedishProfile, QStringConverter::Utf16LE), Common, DatabaseName, Fallback,
         SwedishValue},
        {"Utf16BeWithBom", encoded(SwedishProfile, QStringConverter::Utf16BE), Common, DatabaseName, Fallback,
         SwedishValue},
        {"Utf8WithBom", encoded(SwedishProfile, QStringConverter::Utf8), Common, DatabaseName, Fallback,
         SwedishValue},
        {"Utf8WithoutBom", utf8(SwedishProfile), Common, DatabaseName, Fallback, SwedishValue},
        {"Windows1252Fallback", bytes("[COMMON]\r\nDatabaseName=server:C:\\Data\\\xC5re_\xF6.fdb\r\n"), Common,
         DatabaseName, Fallback, SwedishValue},
        {"Windows1252EuroAndUndefinedByte", bytes("[COMMON]\nDatabaseName=\x80\x81\xF6\n"), Common,
         DatabaseName, Fallback, QString::fromUtf16(u"\u20AC\u0081\u00F6")},
        {"Utf16LeOddLengthDropsLastByte",
         encoded(QStringLiteral("[COMMON]\nDatabaseName=12"), QStringConverter::Utf16LE) + bytes("\x33"), Common,
         DatabaseName, Fallback, "12"},
        {"Utf16BeOddLengthDropsLastByte",
         encoded(QStringLiteral("[COMMON]\nDatabaseName=12"), QStringConverter::Utf16BE) + bytes("\x00"), Common,
         DatabaseName, Fallback, "12"},
        {"Utf16LeBomOnly", bytes("\xFF\xFE"), Common, DatabaseName, Fallback, Fallback},
        {"Utf16LeNonBmpValue", encoded(QStringLiteral("[COMMON]\nDatabaseName=a\U0001F600b\n"),
                                       QStringConverter::Utf16LE),
         Common, DatabaseName, Fallback, QStringLiteral("a\U0001F600b")},
    };
}

class IniTable : public testing::TestWithParam<IniCase> {};

TEST_P(IniTable, ReadsValueLikeTheSystem)
{
    const IniCase &row = GetParam();
    QTemporaryDir dir(scratchFolder() + QStringLiteral("/ini-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("tovek.ini"));
    ASSERT_TRUE(writeFile(path, row.file));

    EXPECT_EQ(IniFile(path).readString(row.section, row.key, row.defaultValue), row.expected);
    EXPECT_EQ(readFile(path), row.file) << "the file must never be written";
}

INSTANTIATE_TEST_SUITE_P(Rows, IniTable, testing::ValuesIn(iniCases()),
                         [](const testing::TestParamInfo<IniCase> &info) { return std::string(info.param.name); });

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
        EXPECT_EQ(IniFile(row.path).readString(Common, DatabaseName, Fallback), Fallback) << row.name;
        EXPECT_EQ(IniFile(row.path).readString(Common, DatabaseName, QString()), QString()) << row.name;
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("tovek.ini")))) << "reading must not create it";
}

TEST(IniFile, ReadsTheFileAgainOnEveryCall)
{
    QTemporaryDir dir(scratchFolder() + QStringLiteral("/ini-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("tovek.ini"));
    const IniFile ini(path);
    EXPECT_EQ(ini.readString(Common, DatabaseName, Fallback), Fallback);
    ASSERT_TRUE(writeFile(path, "[COMMON]\nDatabaseName=one\n"));
    EXPECT_EQ(ini.readString(Common, DatabaseName, Fallback), "one");
    ASSERT_TRUE(writeFile(path, "[COMMON]\nDatabaseName=two\n"));
    EXPECT_EQ(ini.readString(Common, DatabaseName, Fallback), "two");
}

TEST(IniFile, LongValuesAreCutToTheBuffer)
{
    QTemporaryDir dir(scratchFolder() + QStringLiteral("/ini-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("tovek.ini"));
    QString value;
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
        {"3000 characters", QStringLiteral("DatabaseName=") + value, Fallback, first2047},
        {"3000 characters in quotes", QStringLiteral("DatabaseName=\"") + value + u'"', Fallback, first2047},
        {"exactly 2047", QStringLiteral("DatabaseName=") + first2047, Fallback, first2047},
        {"2048 non-ASCII", QStringLiteral("DatabaseName=") + QString(2048, u'ö'), Fallback, QString(2047, u'ö')},
        {"long default", QStringLiteral("Other=1"), value, first2047},
    };
    for (const auto &row : rows) {
        ASSERT_TRUE(writeFile(path, (QStringLiteral("[COMMON]\r\n") + row.line + QStringLiteral("\r\n")).toUtf8()));
        EXPECT_EQ(IniFile(path).readString(Common, DatabaseName, row.defaultValue), row.expected) << row.name;
    }
}

// Random bytes must neither crash the reader nor hide a valid entry that
// follows them on a line of its own.
TEST(IniFile, SurvivesRandomBytes)
{
    QTemporaryDir dir(scratchFolder() + QStringLiteral("/ini-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("tovek.ini"));
    QRandomGenerator random(20240611);
    for (int round = 0; round < 300; ++round) {
        QByteArray garbage(random.bounded(1, 4096), Qt::Uninitialized);
        for (char &byte : garbage)
            byte = static_cast<char>(random.bounded(256));

        ASSERT_TRUE(writeFile(path, garbage));
        const QString anything = IniFile(path).readString(Common, DatabaseName, Fallback);
        EXPECT_LE(anything.size(), IniFile::kMaxValueLength) << "round " << round;

        // No byte order mark in front, and no section header among the garbage.
        garbage[0] = 'x';
        garbage.replace('[', '_');
        ASSERT_TRUE(writeFile(path, garbage + "\n[COMMON]\nDatabaseName=found\n"));
        EXPECT_EQ(IniFile(path).readString(Common, DatabaseName, Fallback), "found") << "round " << round;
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
    for (int i = 0; i < 1000; ++i)
        chunk += QByteArray("Key") + QByteArray::number(i) + '=' + QByteArray(90, 'v') + "\r\n";
    // n and 4n chunks of some 100 kB: files of 13 and 51 MB.
    constexpr int kChunks = 128;
    auto pathFor = [&](int chunks) { return dir.filePath(QStringLiteral("tovek-%1.ini").arg(chunks)); };
    for (const int chunks : {kChunks, 4 * kChunks}) {
        QFile file(pathFor(chunks));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ansi ? "[COMMON]\r\nKey\xF6=1\r\n" : "[COMMON]\r\n");
        for (int i = 0; i < chunks; ++i)
            ASSERT_EQ(file.write(chunk), chunk.size());
        file.write("DatabaseName=at the end\r\n");
    }

    QStringList values;
    const double growth = fbtest::growthFromNTo4N(
        [&](int chunks) { values << IniFile(pathFor(chunks)).readString(Common, DatabaseName, Fallback); },
        kChunks);

    ASSERT_FALSE(values.isEmpty());
    EXPECT_EQ(values.count(QStringLiteral("at the end")), values.size());
    if (fbtest::kTimingsMeaningful) {
        EXPECT_LT(growth, fbtest::kMostLinearGrowth);
    }
}

INSTANTIATE_TEST_SUITE_P(Encodings, IniBigFile, testing::Values("Utf8", "Windows1252"),
                         [](const testing::TestParamInfo<const char *> &info) { return std::string(info.param); });

}  // namespace
