#include "check/check_job.h"
#include "db/connection.h"
#include "report/log_file.h"
#include "tests/check/format_table.h"
#include "tests/check/timestamp_table.h"
#include "tests/support/qt_printers.h"
#include "tests/support/recording_listener.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The timestamp table, and tables around it that give the key columns and
// AKTID every shape the log knows: a two-column key of text and a number
// with AKTID beside it, a three-column key whose last column is AKTID, two
// date-time columns in one row, columns the check never needs, a table with
// no date-time column and a table without a key.
class Tables {
public:
    Tables()
    {
        fbtest::TestDatabase &db = table_.database();
        db.execute({
            "create table KEYED (NAMN varchar(20) not null, NR integer not null, AKTID integer, FRAN date, "
            "TEXT varchar(40), BELOPP numeric(9,2), TILL date, primary key (NAMN, NR))",
            "insert into KEYED select 'namn ' || ID, ID, mod(ID, 7), D, 'text ' || ID, ID * 1.5, "
            "case when D < '9999-12-01' then D + 1.25 else D - 1 end from T where mod(ID, 3) = 0",
            "create table TREKEY (A integer not null, B integer not null, AKTID integer not null, D date, "
            "primary key (A, B, AKTID))",
            "insert into TREKEY select ID, ID + 1, ID + 2, D from T where mod(ID, 5) = 0",
            "create table UTANKEY (TEXT varchar(10), D date)",
            "insert into UTANKEY select 'x', D from T where mod(ID, 4) = 0",
            "create table INGADATUM (ID integer not null primary key, TEXT varchar(10))",
            "insert into INGADATUM values (1, 'a')",
        });
        db.disconnect();
        connection_.databaseName = db.path();
        connection_.setConnected(true);
    }

    QStringList log(const platform::FormatSettings &formats, check::ReadOptions options)
    {
        fbtest::RecordingListener listener;
        check::CheckJob job(connection_, formats, listener, options);
        job.run();
        EXPECT_EQ(listener.outcome.status, check::RunOutcome::Status::Done) << listener.outcome.error.toStdString();
        return listener.lines;
    }

private:
    checktest::TimestampTable table_;
    db::Connection connection_;
};

using checktest::FormatPair;
using checktest::kFormats;

class PrefilterLog : public testing::TestWithParam<const char *> {
protected:
    void SetUp() override
    {
        if (!tables)
            tables = std::make_unique<Tables>();
    }
    static void TearDownTestSuite() { tables.reset(); }
    static std::unique_ptr<Tables> tables;
};

std::unique_ptr<Tables> PrefilterLog::tables;

// Reading less never changes the log: with the prefilter, with the needed
// columns only and with neither, the lines are the same, and so are the
// bytes "Spara logg" writes of them.
TEST_P(PrefilterLog, IsTheSameWithAndWithoutReadingLess)
{
    platform::FormatSettings regional =
        platform::formatSettingsFromPatterns(platform::localePatterns(QLocale(QString::fromLatin1(GetParam()))));
    regional.decimalSeparator = u'.';
    for (const FormatPair &pair : kFormats) {
        platform::FormatSettings formats = regional;
        if (pair.date) {
            formats.shortDateFormat = QString::fromUtf8(pair.date);
            formats.longTimeFormat = QString::fromUtf8(pair.time);
        }
        SCOPED_TRACE((formats.shortDateFormat + " | " + formats.longTimeFormat).toStdString());
        const QStringList everything = tables->log(formats, {false, false});
        const QStringList neededColumns = tables->log(formats, {true, false});
        const QStringList prefiltered = tables->log(formats, {true, true});
        ASSERT_FALSE(everything.isEmpty());
        EXPECT_EQ(neededColumns, everything);
        EXPECT_EQ(prefiltered, everything);
        EXPECT_EQ(report::logFileBytes(prefiltered), report::logFileBytes(everything));
        std::printf("%-5s %-18s %-18s %6lld lines\n", GetParam(), formats.shortDateFormat.toUtf8().constData(),
                    formats.longTimeFormat.toUtf8().constData(), static_cast<long long>(everything.size()));
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, PrefilterLog, testing::Values("C", "sv_SE", "en_US", "de_DE", "fr_FR"),
                         [](const testing::TestParamInfo<const char *> &info) { return std::string(info.param); });

}  // namespace
