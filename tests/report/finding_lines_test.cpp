/*
 * Pins the log's layout to the character: four padded columns of 20 with a space between them,
 * which a header line fills with a table name and three key names, and a finding line with a blank
 * table column, three key values and then column=text. The later tests feed findings through
 * FindingLines, which puts a header where the table changes, and check the closing lines for each
 * run status.
 */
#include "report/finding_lines.h"
#include "tests/support/qt_printers.h"
#include "tests/support/stored_value.h"

#include <gtest/gtest.h>

namespace {

TEST(PadField, FillsOrCutsToTheWidth)
{
    // The width counts characters, not UTF-8 bytes: "Åsa" is three and gets 17 spaces. Text of
    // exactly 20 passes unchanged, and the 25-character name loses its last five.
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
    const QString header = report::headerLine("ORDERS", {"ORDERNO", "AKTID", ""});
    EXPECT_EQ(header, "ORDERS" + QString(14, ' ') + " " + "ORDERNO" + QString(13, ' ') + " " + "AKTID" +
                          QString(15, ' ') + " " + QString(20, ' '));
    // Four columns of 20 and three spaces between them: 80 + 3. The empty third key name still
    // takes its full column, so the line keeps trailing spaces.
    EXPECT_EQ(header.size(), 83);
    const QString line = report::findingLine("512", "77", "", "DELIVERED", "2014-06-05 9:30:00");
    // The first 21 spaces are the blank table column and its separator, which put each key value
    // under its key name in the header.
    EXPECT_EQ(line, QString(21, ' ') + "512" + QString(17, ' ') + " " + "77" + QString(18, ' ') + " " +
                        QString(20, ' ') + " " + "DELIVERED=2014-06-05 9:30:00");
    // The finding's text starts at offset 84, after four columns and four separators: 84 + 9 for
    // DELIVERED + 1 for the equals sign + 18 for the date and time.
    EXPECT_EQ(line.size(), 112);
}

TEST(Lines, NoKeyNoAktid)
{
    EXPECT_EQ(report::headerLine("PRICELIST", {"", "", ""}), "PRICELIST" + QString(74, ' '));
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
    // The cut falls just before the comma, so the first key column holds "Åkerström & Söner AB".
    EXPECT_EQ(line, QString(20, ' ') + " " + longKey.left(20) + " " + exact + " " + "7" + QString(19, ' ') + " " +
                        "D=2014-06-05 9:30:00");
    EXPECT_EQ(line.mid(21, 20), report::padField(longKey, 20));
}

// A run that read every table ends with "Klar.", and says so when it found
// nothing; a run stopped or failed has no closing lines, whatever it found.
TEST(FindingLines, ClosingLines)
{
    using Status = check::RunOutcome::Status;
    const struct {
        Status status;
        qint64 findings;
        QStringList lines;
    } rows[] = {
        {Status::Done, 0, {"Klar.", "Hittade inga felaktiga datum"}},
        {Status::Done, 1, {"Klar."}},
        {Status::Done, 12, {"Klar."}},
        {Status::Stopped, 0, {}},
        {Status::Stopped, 3, {}},
        {Status::Failed, 0, {}},
        {Status::Failed, 3, {}},
    };
    for (const auto &row : rows) {
        check::RunOutcome outcome;
        outcome.status = row.status;
        outcome.findings = row.findings;
        EXPECT_EQ(report::closingLines(outcome), row.lines) << int(row.status) << " " << row.findings;
    }
}

check::Finding finding(const QString &table, const check::KeyNames &keyNames, const QString &keyValue,
                       const QString &column)
{
    // Only the first key value is filled, so the other two value columns are blank even for
    // ORDERS, which names AKTID as well.
    check::Finding f;
    f.table = table;
    f.keyNames = keyNames;
    f.keyValues = {keyValue, "", ""};
    f.column = column;
    f.text = "2014-06-05 9:30:00";
    f.stored = fbtest::storedValue(2014, 6, 5, 9, 30);
    return f;
}

// Each table's header line comes before its first finding's line, however
// the findings are handed over: one by one or in batches that split a table.
TEST(FindingLines, AHeaderLineWhereATableBegins)
{
    const QList<check::Finding> findings{
        finding("ORDERS", {"ORDERNO", "AKTID", ""}, "512", "DELIVERED"),
        finding("ORDERS", {"ORDERNO", "AKTID", ""}, "513", "BOOKED"),
        finding("PRICELIST", {"", "", ""}, "", "VALIDFROM"),
        finding("ORDERS_OLD", {"ORDERNO", "", ""}, "1", "DELIVERED"),
        finding("ORDERS_OLD", {"ORDERNO", "", ""}, "2", "DELIVERED"),
    };
    const QStringList expected{
        report::headerLine("ORDERS", {"ORDERNO", "AKTID", ""}),
        report::findingLine("512", "", "", "DELIVERED", "2014-06-05 9:30:00"),
        report::findingLine("513", "", "", "BOOKED", "2014-06-05 9:30:00"),
        report::headerLine("PRICELIST", {"", "", ""}),
        report::findingLine("", "", "", "VALIDFROM", "2014-06-05 9:30:00"),
        report::headerLine("ORDERS_OLD", {"ORDERNO", "", ""}),
        report::findingLine("1", "", "", "DELIVERED", "2014-06-05 9:30:00"),
        report::findingLine("2", "", "", "DELIVERED", "2014-06-05 9:30:00"),
    };
    // Size 5 hands everything over at once, 1 splits both ORDERS and ORDERS_OLD, and 2 splits only
    // ORDERS_OLD. The last batch may be shorter, as mid() stops at the end of the list.
    for (qsizetype batch = 1; batch <= findings.size(); ++batch) {
        // One object serves all batches of a run, since a table split between two calls must not
        // get a second header; each batch size starts afresh.
        report::FindingLines findingLines;
        QStringList lines{"före"};
        for (qsizetype first = 0; first < findings.size(); first += batch)
            findingLines.append(findings.mid(first, batch), lines);
        EXPECT_EQ(lines, QStringList{"före"} + expected) << batch;
    }
    report::FindingLines oneByOne;
    QStringList lines;
    for (const check::Finding &f : findings)
        oneByOne.append(f, lines);
    EXPECT_EQ(lines, expected);
}

}  // namespace
