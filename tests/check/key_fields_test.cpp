/*
 * Checks which columns check::chooseKeyFields() picks for the log from a table's key list and from
 * whether the table has an AKTID column. Each case is one call, compared with three names.
 */
#include "check/key_fields.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

// The key columns stand in one string with semicolons between them. Places left over in the
// expected names are empty.
struct KeyCase {
    const char *name;
    QString list;
    bool hasAktid;
    check::KeyNames expected;
};

// Named in test listings by the case's name.
void PrintTo(const KeyCase &c, std::ostream *out)
{
    *out << c.name;
}

class KeyFieldChoice : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyFieldChoice, FromTheKeyListAndAktid)
{
    const KeyCase &c = GetParam();
    // A single name keeps its spelling, while names from a list are upper-cased. AKTID fills the
    // next place unless it is already chosen, and is compared exactly: "aktid" stays and AKTID
    // follows it.
    EXPECT_EQ(check::chooseKeyFields(c.list, c.hasAktid), c.expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyFieldChoice,
    testing::Values(KeyCase{"NoKey", "", false, {"", "", ""}},
                    KeyCase{"NoKeyWithAktid", "", true, {"AKTID", "", ""}},
                    KeyCase{"OneColumnKeptAsSpelled", "OrderNo", false, {"OrderNo", "", ""}},
                    KeyCase{"OneColumnAndAktid", "ORDERNO", true, {"ORDERNO", "AKTID", ""}},
                    KeyCase{"KeyIsAktid", "AKTID", true, {"AKTID", "", ""}},
                    KeyCase{"TwoColumnsAktidSecond", "NR;AKTID", true, {"NR", "AKTID", ""}},
                    KeyCase{"TwoColumnsUpperCased", "nr;år", false, {"NR", "ÅR", ""}},
                    KeyCase{"TwoColumnsPlusAktid", "A;B", true, {"A", "B", "AKTID"}},
                    KeyCase{"ThreeColumnsOnlyTwoShown", "A;B;C", false, {"A", "B", ""}},
                    KeyCase{"AktidAsThirdKeyColumn", "A;B;AKTID", true, {"A", "B", "AKTID"}},
                    KeyCase{"LowerCaseAktidKeyIsNotAktid", "aktid", true, {"aktid", "AKTID", ""}},
                    KeyCase{"SharpSStaysOneCharacter", "straße;x", false, {"STRAßE", "X", ""}}),
    [](const testing::TestParamInfo<KeyCase> &info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
