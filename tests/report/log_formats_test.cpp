/*
 * Pins the bytes that the log encoders give, in plain text, CSV, spreadsheet CSV and JSON Lines. A
 * log is the joined output of begin, findings once per batch, runEnded and end, compared with a
 * whole expected log. The text encoder remembers the table of the last finding between calls, so
 * each log needs an encoder of its own. In three of the formats the same findings sent through
 * writeKeptRun must give the same bytes as the live calls.
 */
#include "report/finding_lines.h"
#include "report/log_file.h"
#include "report/log_formats.h"
#include "report/progress_text.h"
#include "tests/support/qt_printers.h"
#include "tests/support/stored_value.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Only two of the three keys are in use: CSV still writes the third as two empty fields, while
// JSON leaves it out. The stored value is the same moment as the text, spelled 9:30:00 in one and
// T09:30:00 in the other.
check::Finding sampleFinding()
{
    check::Finding f;
    f.table = QStringLiteral("ORDRAR");
    f.keyNames = {QStringLiteral("ORDERNR"), QStringLiteral("AKTID"), QString()};
    f.keyValues = {QStringLiteral("512"), QStringLiteral("77"), QString()};
    f.column = QStringLiteral("LEVERERAD");
    f.text = QStringLiteral("2014-06-05 9:30:00");
    f.stored = fbtest::storedValue(2014, 6, 5, 9, 30);
    return f;
}

// A name must match exactly: capitals are not folded, and an unknown or empty name gives nullopt,
// not a default format.
TEST(LogFormats, NamedOnTheCommandLine)
{
    EXPECT_EQ(report::outputFormatNamed("text"), report::OutputFormat::Text);
    EXPECT_EQ(report::outputFormatNamed("csv"), report::OutputFormat::Csv);
    EXPECT_EQ(report::outputFormatNamed("csv-excel"), report::OutputFormat::SpreadsheetCsv);
    EXPECT_EQ(report::outputFormatNamed("jsonl"), report::OutputFormat::Jsonl);
    EXPECT_EQ(report::outputFormatNamed("CSV"), std::nullopt);
    EXPECT_EQ(report::outputFormatNamed(""), std::nullopt);
}

// The findings' lines, a header where a table begins (also across two
// batches), and the closing lines only where the check read every table.
TEST(LogFormats, TextIsTheSavedLogsBytesAndNothingElse)
{
    check::Finding customer = sampleFinding();
    customer.table = QStringLiteral("KUNDER");
    customer.keyNames = {QStringLiteral("NAMN"), QString(), QString()};
    customer.keyValues = {QString::fromUtf8("Åsa €"), QString(), QString()};
    const QStringList lines{
        report::headerLine("ORDRAR", {"ORDERNR", "AKTID", ""}),
        report::findingLine("512", "77", "", "LEVERERAD", "2014-06-05 9:30:00"),
        report::findingLine("512", "77", "", "LEVERERAD", "2014-06-05 9:30:00"),
        report::headerLine("KUNDER", {"NAMN", "", ""}),
        report::findingLine(QString::fromUtf8("Åsa €"), "", "", "LEVERERAD", "2014-06-05 9:30:00"),
        "Klar.",
    };
    using Status = check::RunOutcome::Status;
    // Done keeps the sixth line, "Klar."; Stopped and Failed end after the fifth, which mid(0, 5)
    // cuts to. The header and finding lines are the same for all three.
    for (const Status status : {Status::Done, Status::Stopped, Status::Failed}) {
        auto text = report::makeLogEncoder(report::OutputFormat::Text);
        check::RunOutcome outcome;
        outcome.status = status;
        // Set to the number of findings sent, since a Done outcome with no findings adds a closing
        // line of its own.
        outcome.findings = 3;
        // One call after the other: the encoder remembers the last finding's table.
        QByteArray bytes = text->begin();
        bytes += text->findings({sampleFinding()});
        // The batch opens with the table the last one ended with, so no header is repeated; KUNDER
        // then begins inside the batch and gets one.
        bytes += text->findings({sampleFinding(), customer});
        bytes += text->runEnded(outcome);
        bytes += text->end({});
        EXPECT_EQ(bytes, report::logFileBytes(status == Status::Done ? lines : lines.mid(0, 5))) << int(status);
    }
}

// A comma, a quote or a line break makes a field quoted, and a quote inside it is doubled. Blanks
// at the ends are neither trimmed nor a reason to quote, and an empty field stays empty, without a
// pair of quotes.
TEST(LogFormats, CsvFieldsAreQuotedWhereRfc4180AsksIt)
{
    const struct {
        QString text;
        QString field;
    } rows[] = {
        {"plain", "plain"},
        {"", ""},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\r\nlines", "\"two\r\nlines\""},
        {"line\nfeed", "\"line\nfeed\""},
        {" blanks kept ", " blanks kept "},
    };
    for (const auto &row : rows)
        EXPECT_EQ(report::csvField(row.text), row.field) << row.text.toStdString();
}

TEST(LogFormats, CsvHasAHeaderRowAndOneUtf8RecordPerFinding)
{
    auto csv = report::makeLogEncoder(report::OutputFormat::Csv);
    check::Finding odd = sampleFinding();
    odd.table = QStringLiteral("KUNDER");
    // The first value is quoted for its comma. The second holds quotes itself: each is doubled and
    // a pair goes round the whole, which makes three on either side of the 7. The empty third key
    // leaves three commas in a row.
    odd.keyValues = {QStringLiteral("Åkerström, Söner"), QStringLiteral("\"7\""), QString()};
    const QByteArray bytes = csv->begin() + csv->findings({sampleFinding(), odd}) + csv->runEnded({}) + csv->end({});
    EXPECT_EQ(bytes,
              QString::fromUtf8("table,key1,value1,key2,value2,key3,value3,column,text,stored\r\n"
                                "ORDRAR,ORDERNR,512,AKTID,77,,,LEVERERAD,2014-06-05 9:30:00,2014-06-05T09:30:00\r\n"
                                "KUNDER,ORDERNR,\"Åkerström, Söner\",AKTID,\"\"\"7\"\"\",,,LEVERERAD,"
                                "2014-06-05 9:30:00,2014-06-05T09:30:00\r\n")
                  .toUtf8());
}

// The spreadsheet's CSV: the same records as RFC 4180's, the fields
// separated by the list separator given (quoted where they hold it, and no
// longer for a comma alone), UTF-8 behind a byte-order mark.
TEST(LogFormats, SpreadsheetCsvHasTheListSeparatorAndAByteOrderMark)
{
    check::Finding odd = sampleFinding();
    odd.table = QStringLiteral("KUNDER");
    // Each separator makes another choice: with a semicolon the second value is quoted, with a
    // comma the first, with a tab neither. The third is quoted every time for the quotes it holds.
    odd.keyValues = {QStringLiteral("Åkerström, Söner"), QStringLiteral("1;2"), QStringLiteral("\"7\"")};
    const QList<check::Finding> findings{sampleFinding(), odd};
    for (const char *separator : {";", ",", "\t"}) {
        auto csv = report::makeLogEncoder(report::OutputFormat::SpreadsheetCsv, QString::fromLatin1(separator));
        const QByteArray bytes = csv->begin() + csv->findings(findings) + csv->runEnded({}) + csv->end({});
        ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << separator;
        // Without the mark and with commas, the RFC 4180 form.
        QStringList expected{
            "table,key1,value1,key2,value2,key3,value3,column,text,stored",
            "ORDRAR,ORDERNR,512,AKTID,77,,,LEVERERAD,2014-06-05 9:30:00,2014-06-05T09:30:00",
            "KUNDER,ORDERNR,Åkerström| Söner,AKTID,1;2,,\"\"\"7\"\"\",LEVERERAD,2014-06-05 9:30:00,2014-06-05T09:30:00",
        };
        // The expected lines are written with commas between fields and | for the comma inside the
        // name. The commas must become separators before | becomes a comma, or the name would be
        // split too. With a semicolon, AKTID,1;2,, first turns into AKTID;1;2;; and gets its
        // quotes last.
        for (QString &line : expected) {
            line.replace(u',', QString::fromLatin1(separator));
            line.replace(u'|', u',');
            // A field that holds the separator is quoted.
            const QString holding = QStringLiteral("Åkerström, Söner");
            if (QString::fromLatin1(separator) == u",")
                line.replace(holding, u'"' + holding + u'"');
            if (QString::fromLatin1(separator) == u";")
                line.replace(QStringLiteral(";1;2;"), QStringLiteral(";\"1;2\";"));
        }
        EXPECT_EQ(QString::fromUtf8(bytes.mid(3)), expected.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"))
            << separator;
    }
    EXPECT_EQ(report::csvField(QStringLiteral("a;b"), QStringLiteral(";")), "\"a;b\"");
    EXPECT_EQ(report::csvField(QStringLiteral("a,b"), QStringLiteral(";")), "a,b");
}

// A kept run written whole gives the bytes the same run gives as it goes:
// across the batches the writer reads in (a table that spans two of them
// keeps one header line), and with the end only where the run has ended.
TEST(LogFormats, AKeptRunIsWrittenAsTheRunWroteItAsItWent)
{
    QList<check::Finding> findings;
    // The table changes at 9000, inside a live batch: eleven batches of 777 cover 0 to 8546 and
    // the twelfth 8547 to 9323. The number in the first key makes every finding different, so one
    // lost, doubled or out of order changes the bytes.
    for (int i = 0; i < 20000; ++i) {
        check::Finding f = sampleFinding();
        f.table = i < 9000 ? QStringLiteral("ORDRAR") : QStringLiteral("KUNDER");
        f.keyValues[0] = QString::number(i);
        findings << f;
    }
    using Status = check::RunOutcome::Status;
    check::RunOutcome done;
    done.findings = findings.size();
    check::RunOutcome stopped = done;
    stopped.status = Status::Stopped;
    for (const report::OutputFormat format :
         {report::OutputFormat::Text, report::OutputFormat::Csv, report::OutputFormat::SpreadsheetCsv}) {
        // The null end is a run that has not ended: runEnded is not called on the live side, and
        // the kept log must stop after the last finding.
        const check::RunOutcome *const ends[] = {&done, &stopped, nullptr};
        for (const check::RunOutcome *end : ends) {
            auto live = report::makeLogEncoder(format, QStringLiteral(";"));
            QByteArray asItWent = live->begin();
            for (qsizetype at = 0; at < findings.size(); at += 777)
                asItWent += live->findings(findings.mid(at, 777));
            if (end)
                asItWent += live->runEnded(*end);
            auto kept = report::makeLogEncoder(format, QStringLiteral(";"));
            QByteArray written;
            int writes = 0;
            report::writeKeptRun(
                *kept, findings.size(), [&](qsizetype i) { return findings[i]; }, end,
                [&](QByteArrayView bytes) {
                    written += bytes;
                    ++writes;
                });
            EXPECT_EQ(written, asItWent) << int(format) << (end ? int(end->status) : -1);
            EXPECT_GE(writes, 3) << "in batches, not all at once";
        }
    }
    // The text's last line: "Klar." only where the run read every table.
    QByteArray written;
    // No finding is handed over, yet the outcome says 20000. The closing lines go by the outcome,
    // so "Klar." stands without the line that says nothing was found.
    report::writeKeptRun(
        *report::makeLogEncoder(report::OutputFormat::Text), 0, [&](qsizetype i) { return findings[i]; }, &done,
        [&](QByteArrayView b) { written += b; });
    EXPECT_EQ(written, "Klar.\r\n");
    // An outcome as constructed counts as Done with no findings, which brings the second closing
    // line.
    const check::RunOutcome none;
    written.clear();
    report::writeKeptRun(
        *report::makeLogEncoder(report::OutputFormat::Text), 0, [&](qsizetype i) { return findings[i]; }, &none,
        [&](QByteArrayView b) { written += b; });
    EXPECT_EQ(written, "Klar.\r\nHittade inga felaktiga datum\r\n");
}

TEST(LogFormats, JsonlHasAnObjectPerFindingThenASummary)
{
    auto jsonl = report::makeLogEncoder(report::OutputFormat::Jsonl);
    check::Finding odd = sampleFinding();
    // A quote, a backslash, a line feed and a control character each need an escape in JSON. A raw
    // line feed would also break the log, where one line is one object.
    odd.column = QString::fromUtf8("KOL\"\\\n\x01Ö");
    report::RunSummary summary;
    summary.database = QStringLiteral("/data/tovek åäö.fdb");
    summary.dateFormat = QStringLiteral("yyyy-MM-dd");
    summary.timeFormat = QStringLiteral("h:mm:ss");
    summary.tableCount = 6;
    summary.tablesRead = 6;
    // More than 32 bits hold, so the count must keep 64 bits on its way; toInteger reads it back
    // below.
    summary.rows = 12345678901;
    summary.findings = 2;
    summary.seconds = 4.25;
    summary.outcome = QStringLiteral("done");
    check::Diagnosis::Cause cause;
    cause.timeFormat = true;
    cause.format = QStringLiteral("h:mm:ss");
    cause.token = QStringLiteral("h");
    cause.lengths = {1};
    cause.findings = 2;
    summary.diagnosis.causes.push_back(cause);
    summary.diagnosis.findings = 2;
    const QByteArray bytes =
        jsonl->begin() + jsonl->findings({sampleFinding(), odd}) + jsonl->runEnded({}) + jsonl->end(summary);
    // Each object ends in a line feed, so two findings and a summary split into four pieces, the
    // last one empty.
    const QList<QByteArray> lines = bytes.split('\n');
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[3], "");
    // Compared as bytes to pin the order of the members, which reading into a QJsonObject would
    // lose, as it sorts them by name. The key with an empty name is left out.
    EXPECT_EQ(lines[0],
              "{\"type\":\"finding\",\"table\":\"ORDRAR\",\"keys\":[{\"name\":\"ORDERNR\",\"value\":\"512\"},"
              "{\"name\":\"AKTID\",\"value\":\"77\"}],\"column\":\"LEVERERAD\",\"text\":\"2014-06-05 9:30:00\","
              "\"stored\":\"2014-06-05T09:30:00\"}");
    // Every line is JSON that a reader takes back to the same values.
    QJsonParseError error;
    const QJsonObject second = QJsonDocument::fromJson(lines[1], &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << lines[1].toStdString();
    EXPECT_EQ(second.value("column").toString(), odd.column);
    const QJsonObject last = QJsonDocument::fromJson(lines[2], &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << lines[2].toStdString();
    EXPECT_EQ(last.value("type").toString(), "summary");
    EXPECT_EQ(last.value("database").toString(), summary.database);
    EXPECT_EQ(last.value("dateFormat").toString(), "yyyy-MM-dd");
    EXPECT_EQ(last.value("timeFormat").toString(), "h:mm:ss");
    EXPECT_EQ(last.value("tables").toInt(), 6);
    EXPECT_EQ(last.value("rows").toInteger(), 12345678901);
    EXPECT_EQ(last.value("findings").toInt(), 2);
    EXPECT_DOUBLE_EQ(last.value("seconds").toDouble(), 4.25);
    EXPECT_EQ(last.value("outcome").toString(), "done");
    // An empty error or note is written as null. isNull is false for a missing member, so this
    // also shows that it is there.
    EXPECT_TRUE(last.value("error").isNull());
    EXPECT_TRUE(last.value("note").isNull());
    // The settings file read, where one was: null, then its name.
    EXPECT_TRUE(last.contains("settingsFile"));
    EXPECT_TRUE(last.value("settingsFile").isNull());
    // end writes from the summary it is given, so one encoder serves for each variation below. The
    // backslashes must be escaped to come back single after parsing.
    summary.settingsFile = QStringLiteral("C:\\Users\\Åsa\\AppData\\Local\\VirtualStore\\Tovek\\tovek.ini");
    const QJsonObject named = QJsonDocument::fromJson(jsonl->end(summary), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError);
    EXPECT_EQ(named.value("settingsFile").toString(), summary.settingsFile);
    summary.settingsFile.clear();
    EXPECT_EQ(last.value("skippedTables").toArray(), QJsonArray());
    // The tables left out by rule, by name.
    summary.skippedTables = {QStringLiteral("KASSA$LOGG"), QStringLiteral("X$\"1")};
    const QJsonObject skipping = QJsonDocument::fromJson(jsonl->end(summary), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError);
    EXPECT_EQ(skipping.value("skippedTables").toArray(), (QJsonArray{"KASSA$LOGG", "X$\"1"}));
    summary.skippedTables.clear();
    // Where each format comes from: here the options.
    summary.formatOrigin.dateOnCommandLine = true;
    summary.formatOrigin.timeOnCommandLine = true;
    const QJsonObject given = QJsonDocument::fromJson(jsonl->end(summary), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError);
    EXPECT_EQ(given.value("diagnosis").toObject().value("dateFormatFrom").toString(), "--date-format");
    EXPECT_EQ(given.value("diagnosis").toObject().value("timeFormatFrom").toString(), "--time-format");
    summary.formatOrigin = {};

    // Why no row was read, in words, where the formats rule out every finding.
    summary.note = report::nothingToReadText();
    const QJsonObject noted = QJsonDocument::fromJson(jsonl->end(summary), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError);
    EXPECT_EQ(noted.value("note").toString(), report::nothingToReadText());
    // lines[2] was made before the variations, so it shows the defaults. The closing braces make
    // diagnosis the last member of the summary.
    EXPECT_TRUE(
        lines[2].endsWith(",\"diagnosis\":{\"findings\":2,\"standardFormatsFindings\":0,\"causes\":[{\"format\":"
                          "\"time\",\"formatText\":\"h:mm:ss\",\"token\":\"h\",\"fixedText\":false,\"lengths\":[1],"
                          "\"findings\":2}],\"dateFormatFrom\":\"C\",\"timeFormatFrom\":\"C\"}}"))
        << lines[2].toStdString();
}

}  // namespace
