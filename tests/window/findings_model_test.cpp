#include "report/finding_lines.h"
#include "tests/support/qt_printers.h"
#include "tests/support/stored_value.h"
#include "tests/window/gui_support.h"
#include "window/findings_model.h"
#include "window/packed_texts.h"
#include "window/findings_proxy_model.h"
#include "window/summary_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using window::FindingsModel;

check::Finding finding(const QString &table, std::array<QString, 3> names, std::array<QString, 3> values,
                       const QString &column, const QString &text)
{
    check::Finding f;
    f.table = table;
    f.keyNames = names;
    f.keyValues = values;
    f.column = column;
    f.text = text;
    f.stored = fbtest::storedValue(2014, 6, 5, 9, 30);
    return f;
}

// The log's lines of the findings, as the command line writes them.
QStringList findingLines(const QList<check::Finding> &findings)
{
    QStringList lines;
    report::FindingLines().append(findings, lines);
    return lines;
}

QList<check::Finding> sampleFindings()
{
    const QString longKey(40000, u'k');  // past the short length of the packed texts
    return {
        finding("ORDERS", {"ORDERNO", "AKTID", ""}, {"512", "77", ""}, "DELIVERED", "2014-06-05 9:30:00"),
        finding("ORDERS", {"ORDERNO", "AKTID", ""}, {"513", "", ""}, "BOOKED", "2014-06-05 8:00:00"),
        finding("PRISLISTA", {"", "", ""}, {"", "", ""}, "GILTIG", "2014-06-05 7:00:00"),
        finding("KUNDER_MED_ETT_LÅNGT_NAMN", {"NAMN", "NR", "AKTID"}, {longKey, "-1.5", "Åsa"}, "SKAPAD",
                QString(100, u'x')),
    };
}

// However the findings arrive, in one batch or in several that split a
// table, the log written of them is theirs, line for line; the closing
// lines follow once the run has ended, and go with the findings.
TEST(FindingsModel, TheLogIsWrittenFromTheFindingsAndTheEndOfTheirRun)
{
    const QList<check::Finding> findings = sampleFindings();
    const QStringList lines = findingLines(findings);
    for (qsizetype split = 0; split <= findings.size(); ++split) {
        FindingsModel model;
        model.appendFindings(findings.mid(0, split));
        EXPECT_EQ(guitest::logLines(model), findingLines(findings.mid(0, split))) << split;
        model.appendFindings(findings.mid(split));
        EXPECT_EQ(guitest::logLines(model), lines) << split;
    }
    using Status = check::RunOutcome::Status;
    const struct {
        const char *name;
        Status status;
        qint64 findings;
        QStringList closing;
    } ends[] = {
        {"done with findings", Status::Done, 4, {"Klar."}},
        {"done without", Status::Done, 0, {"Klar.", "Hittade inga felaktiga datum"}},
        {"stopped", Status::Stopped, 4, {}},
        {"failed", Status::Failed, 4, {}},
    };
    for (const auto &end : ends) {
        FindingsModel model;
        model.appendFindings(end.findings == 0 ? QList<check::Finding>{} : findings);
        EXPECT_EQ(model.runEnd(), nullptr) << end.name;
        check::RunOutcome outcome;
        outcome.status = end.status;
        outcome.findings = end.findings;
        model.setRunEnd(outcome);
        EXPECT_EQ(guitest::logLines(model), (end.findings == 0 ? QStringList{} : lines) + end.closing) << end.name;
        model.clear();
        EXPECT_EQ(model.runEnd(), nullptr) << end.name;
        EXPECT_TRUE(guitest::logLines(model).isEmpty()) << end.name;
    }
}

TEST(FindingsModel, EveryFindingComesBackWhole)
{
    const QList<check::Finding> findings = sampleFindings();
    FindingsModel model;
    model.appendFindings(findings);
    EXPECT_EQ(model.rowCount(), 0);  // until flushed
    model.flush();
    ASSERT_EQ(model.rowCount(), findings.size());
    for (int row = 0; row < findings.size(); ++row) {
        const check::Finding back = model.finding(row);
        EXPECT_EQ(back.table, findings[row].table) << row;
        EXPECT_EQ(back.keyNames, findings[row].keyNames) << row;
        EXPECT_EQ(back.keyValues, findings[row].keyValues) << row;
        EXPECT_EQ(back.column, findings[row].column) << row;
        EXPECT_EQ(back.text, findings[row].text) << row;
        EXPECT_EQ(back.stored, findings[row].stored) << row;
    }
    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_TRUE(guitest::logLines(model).isEmpty());
}

// Ranks made for a sort and the direct comparison of rows that came later
// agree: numbers as numbers, before texts.
TEST(FindingsModel, SortedRowsStayInOrderAsMoreArrive)
{
    FindingsModel model;
    window::FindingsProxyModel proxy(&model);
    const QStringList first{"10", "9", "abc", "-2", "100", "9.5"};
    const QStringList later{"11", "Abd", "-3", "1e3", "0"};
    auto add = [&](const QStringList &keys) {
        QList<check::Finding> batch;
        for (const QString &key : keys)
            batch << finding("T", {"ID", "", ""}, {key, "", ""}, "D", "2014-06-05 9:30:00");
        model.appendFindings(batch);
        model.flush();
    };
    add(first);
    proxy.sort(FindingsModel::Key1Column);
    add(later);
    QStringList shown;
    for (int row = 0; row < proxy.rowCount(); ++row)
        shown << proxy.index(row, FindingsModel::Key1Column).data().toString();
    EXPECT_EQ(shown, (QStringList{"-3", "-2", "0", "9", "9.5", "10", "11", "100", "1e3", "abc", "Abd"}));
}

// Every column sorts the same whether its ranks were worked out for all rows
// at once or the rows came one by one and were compared directly; texts that
// repeat share their place and keep the order they came in.
TEST(FindingsModel, RanksAndDirectComparisonsGiveOneOrder)
{
    struct Row {
        const char *table;
        const char *key;
        const char *column;
        const char *text;
    };
    const std::vector<Row> rows{
        {"T10", "7", "SKAPAD", "2014-06-05 9:30:00"},
        {"T9", "abc", "ANDRAD", "2014-06-05 9:30:00"},
        {"t10", "-1.5", "SKAPAD", "2014-06-05 10:30:00"},
        {"T9", "7", "andrad", "2014-06-05 9:30:00"},
        {"A", "", "SKAPAD", "x"},
        {"T10", "ABC", "SKAPAD", "2014-06-05 9:30:00"},
        {"A", "007", "SKAPAD", "X"},
        {"T9", "abd", "ANDRAD", "2014-06-05 9:30:0"},
    };
    auto findingOf = [](const Row &row) {
        return finding(row.table, {"ID", "", ""}, {row.key, "", ""}, row.column, row.text);
    };
    auto shownOrder = [](const window::FindingsProxyModel &proxy) {
        QStringList shown;
        for (int row = 0; row < proxy.rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < FindingsModel::ColumnCount; ++column)
                cells << proxy.index(row, column).data().toString();
            shown << cells.join(u'|');
        }
        return shown;
    };
    struct Case {
        FindingsModel::Column column;
        std::vector<int> expected;  // indexes into rows
    };
    const std::vector<Case> cases{
        // Names without regard to case, then with it (T10 before t10); T10
        // before T9, for a name is no number.
        {FindingsModel::TableColumn, {4, 6, 0, 5, 2, 1, 3, 7}},
        // Numbers as numbers (007 and 7 alike), then texts: the empty one
        // first, ABC before abc.
        {FindingsModel::Key1Column, {2, 0, 3, 6, 4, 5, 1, 7}},
        // The column's name first (case ignored), then its text; equal ones keep their order.
        {FindingsModel::FindingColumn, {7, 1, 3, 2, 0, 5, 6, 4}},
        // The text's length.
        {FindingsModel::ReasonColumn, {4, 6, 7, 0, 1, 3, 5, 2}},
    };
    for (const Case &c : cases) {
        FindingsModel all;
        window::FindingsProxyModel allProxy(&all);
        QList<check::Finding> batch;
        for (const Row &row : rows)
            batch << findingOf(row);
        all.appendFindings(batch);
        all.flush();
        allProxy.sort(c.column);

        FindingsModel oneByOne;
        window::FindingsProxyModel oneByOneProxy(&oneByOne);
        oneByOne.appendFindings({findingOf(rows[0])});
        oneByOne.flush();
        oneByOneProxy.sort(c.column);
        for (std::size_t i = 1; i < rows.size(); ++i) {
            oneByOne.appendFindings({findingOf(rows[i])});
            oneByOne.flush();
        }

        FindingsModel expectedModel;
        window::FindingsProxyModel expectedProxy(&expectedModel);
        QList<check::Finding> expected;
        for (const int index : c.expected)
            expected << findingOf(rows[std::size_t(index)]);
        expectedModel.appendFindings(expected);
        expectedModel.flush();
        EXPECT_EQ(shownOrder(allProxy), shownOrder(expectedProxy)) << c.column;
        EXPECT_EQ(shownOrder(oneByOneProxy), shownOrder(expectedProxy)) << c.column;
    }
}

// A column's earliest and latest stored value, in the order of time: a
// fraction of a second, a year of five digits and years before year 1
// (which only a damaged stored day count holds) included; shown in ISO 8601.
TEST(SummaryModel, EarliestAndLatestStoredValuesInTheOrderOfTime)
{
    using check::StoredValue;
    const struct {
        std::vector<StoredValue> values;
        const char *first;
        const char *last;
    } rows[] = {
        {{fbtest::storedValue(2014, 6, 5, 9, 30, 0, 2500), fbtest::storedValue(2014, 6, 5, 9, 30, 0, 5000),
          fbtest::storedValue(2014, 6, 5, 9, 30)},
         "2014-06-05T09:30:00",
         "2014-06-05T09:30:00.5"},
        {{fbtest::storedValue(10000, 1, 1), fbtest::storedValue(9999, 12, 31, 23, 59, 59),
          fbtest::storedValue(812, 1, 31)},
         "0812-01-31T00:00:00",
         "+10000-01-01T00:00:00"},
        {{fbtest::storedValue(-1, 1, 1), fbtest::storedValue(-2, 1, 1), fbtest::storedValue(1, 1, 1)},
         "-0002-01-01T00:00:00",
         "0001-01-01T00:00:00"},
    };
    for (const auto &row : rows) {
        window::SummaryModel model;
        QList<check::Finding> findings;
        for (const StoredValue &value : row.values) {
            check::Finding f = finding("T", {"ID", "", ""}, {"1", "", ""}, "D", "2014-06-05 9:30:00");
            f.stored = value;
            findings << f;
        }
        model.add(findings);
        ASSERT_EQ(model.rowCount(), 1) << row.first;
        EXPECT_EQ(model.index(0, window::SummaryModel::FirstColumn).data().toString(), row.first);
        EXPECT_EQ(model.index(0, window::SummaryModel::LastColumn).data().toString(), row.last);
    }
}

}  // namespace

namespace {

// Entries of texts stored one after another come back whole, short and
// long lengths alike, also those larger than a block, and stay where they
// were as more are stored.
TEST(PackedTexts, EveryEntryComesBackWholeAndStaysWhereItWas)
{
    window::PackedTexts store;
    const QString empty;
    const QString shortText = QStringLiteral("Åsa");
    const QString justShort(0x7FFF, u'a');
    const QString justLong(0x8000, u'b');
    const QString longerThanABlock(600000, u'c');
    const std::vector<std::vector<const QString *>> entries = {
        {&empty, &shortText, &justShort, &justLong},
        {&longerThanABlock, &shortText},
        {&shortText},
        {&justLong, &empty, &empty, &longerThanABlock},
    };
    std::vector<window::PackedTexts::Entry> stored;
    for (int round = 0; round < 3; ++round) {
        for (const auto &texts : entries) {
            window::PackedTexts::Entry entry;
            switch (texts.size()) {
            case 1: entry = store.store({texts[0]}); break;
            case 2: entry = store.store({texts[0], texts[1]}); break;
            default: entry = store.store({texts[0], texts[1], texts[2], texts[3]}); break;
            }
            stored.push_back(entry);
        }
    }
    for (std::size_t i = 0; i < stored.size(); ++i) {
        const auto &texts = entries[i % entries.size()];
        for (std::size_t t = 0; t < texts.size(); ++t)
            EXPECT_EQ(window::PackedTexts::text(stored[i], int(t)), *texts[t]) << i << ", text " << t;
        // The walk sees them in order and stops at the first taken.
        int seen = 0;
        const bool found = window::PackedTexts::anyOf(stored[i], int(texts.size()), [&](QStringView text) {
            EXPECT_EQ(text, *texts[std::size_t(seen)]) << i;
            ++seen;
            return text == shortText;
        });
        const auto shortAt = std::find(texts.begin(), texts.end(), &shortText);
        EXPECT_EQ(found, shortAt != texts.end()) << i;
        EXPECT_EQ(seen, found ? int(shortAt - texts.begin()) + 1 : int(texts.size())) << i;
    }
}

}  // namespace
