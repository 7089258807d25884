#include "report/finding_lines.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

struct KeyCase {
    const char *name;
    QString list;
    bool hasAktid;
    QString first, second, third;
};

// Named in test listings by the case's name.
void PrintTo(const KeyCase &c, std::ostream *out) { *out << c.name; }

class KeyFieldChoice : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyFieldChoice, FromTheKeyListAndAktid)
{
    const KeyCase &c = GetParam();
    const report::KeyFields keys = report::chooseKeyFields(c.list, c.hasAktid);
    EXPECT_EQ(keys.first, c.first);
    EXPECT_EQ(keys.second, c.second);
    EXPECT_EQ(keys.third, c.third);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeyFieldChoice,
    testing::Values(KeyCase{"NoKey", "", false, "", "", ""},
                    KeyCase{"NoKeyWithAktid", "", true, "AKTID", "", ""},
                    KeyCase{"OneColumnKeptAsSpelled", "OrderNo", false, "OrderNo", "", ""},
                    KeyCase{"OneColumnAndAktid", "ORDERNO", true, "ORDERNO", "AKTID", ""},
                    KeyCase{"KeyIsAktid", "AKTID", true, "AKTID", "", ""},
                    KeyCase{"TwoColumnsAktidSecond", "NR;AKTID", true, "NR", "AKTID", ""},
                    KeyCase{"TwoColumnsUpperCased", "nr;år", false, "NR", "ÅR", ""},
                    KeyCase{"TwoColumnsPlusAktid", "A;B", true, "A", "B", "AKTID"},
                    KeyCase{"ThreeColumnsOnlyTwoShown", "A;B;C", false, "A", "B", ""},
                    KeyCase{"AktidAsThirdKeyColumn", "A;B;AKTID", true, "A", "B", "AKTID"},
                    KeyCase{"LowerCaseAktidKeyIsNotAktid", "aktid", true, "aktid", "AKTID", ""},
                    KeyCase{"SharpSStaysOneCharacter", "straße;x", false, "STRAßE", "X", ""}),
    [](const testing::TestParamInfo<KeyCase> &info) { return std::string(info.param.name); });

TEST(PadField, FillsOrCutsToTheWidth)
{
    const std::pair<QString, QString> cases[] = {
        {"", "                    "},
        {"ORDERS", "ORDERS              "},
        {"EXACTLY_TWENTY_CHARS", "EXACTLY_TWENTY_CHARS"},
        {"A_NAME_LONGER_THAN_TWENTY", "A_NAME_LONGER_THAN_T"},
        {"Åsa", "Åsa                 "},
    };
    for (const auto &[text, expected] : cases) {
        EXPECT_EQ(report::padField(text, 20), expected);
        EXPECT_EQ(report::padField(text, 20).size(), 20);
    }
    EXPECT_EQ(report::padField("abc", 2), "ab");
}

TEST(Lines, WorkedExampleByteForByte)
{
    const QString header = report::headerLine("ORDERS", report::chooseKeyFields("ORDERNO", true));
    EXPECT_EQ(header, "ORDERS" + QString(14, ' ') + " " + "ORDERNO" + QString(13, ' ') + " " + "AKTID" +
                          QString(15, ' ') + " " + QString(20, ' '));
    EXPECT_EQ(header.size(), 83);
    const QString line = report::findingLine("512", "77", "", "DELIVERED", "2014-06-05 9:30:00");
    EXPECT_EQ(line, QString(21, ' ') + "512" + QString(17, ' ') + " " + "77" + QString(18, ' ') + " " +
                        QString(20, ' ') + " " + "DELIVERED=2014-06-05 9:30:00");
    EXPECT_EQ(line.size(), 112);
}

TEST(Lines, NoKeyNoAktid)
{
    EXPECT_EQ(report::headerLine("PRICELIST", report::chooseKeyFields("", false)), "PRICELIST" + QString(74, ' '));
    EXPECT_EQ(report::findingLine("", "", "", "VALIDFROM", "x"), QString(84, ' ') + "VALIDFROM=x");
}

TEST(Lines, LongFieldNameAndValueAreNeverCut)
{
    const QString field(40, 'F');
    const QString value(35, 'v');
    const QString line = report::findingLine("1", "2", "3", field, value);
    EXPECT_EQ(line.size(), 84 + 40 + 1 + 35);
    EXPECT_TRUE(line.endsWith(field + "=" + value));
}

}  // namespace

namespace {

// Key values longer than the field are cut to it, exactly as the padded field
// of a header is, and a value of exactly the width is kept whole.
TEST(Lines, KeyValuesAreCutToTheFieldWidth)
{
    const QString longKey = QStringLiteral("Åkerström & Söner AB, Storgatan 1");
    const QString exact(20, u'x');
    const QString line = report::findingLine(longKey, exact, "7", "D", "2014-06-05 9:30:00");
    EXPECT_EQ(line, QString(20, ' ') + " " + longKey.left(20) + " " + exact + " " + "7" + QString(19, ' ') + " " +
                        "D=2014-06-05 9:30:00");
    EXPECT_EQ(line.mid(21, 20), report::padField(longKey, 20));
}

// A run that read every table ends with "Klar.", and says so when it found nothing.
TEST(FindingLines, ClosingLines)
{
    EXPECT_EQ(report::closingLines(0), (QStringList{"Klar.", "Hittade inga felaktiga datum"}));
    EXPECT_EQ(report::closingLines(1), QStringList{"Klar."});
}

}  // namespace
