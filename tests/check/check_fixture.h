#pragma once

#include "check/check_log.h"
#include "check/date_check.h"
#include "platform/format_settings.h"
#include "tests/db/db_fixture.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace checktest {

// Formats as a Swedish desktop has them: yyyy-MM-dd, and hours with or without a leading zero.
inline platform::FormatSettings swedishFormats(bool leadingZeroHour = true)
{
    platform::FormatSettings s;
    s.ShortDateFormat = QStringLiteral("yyyy-MM-dd");
    s.LongTimeFormat = leadingZeroHour ? QStringLiteral("hh:mm:ss") : QStringLiteral("h:mm:ss");
    s.DateSeparator = u'-';
    s.TimeSeparator = u':';
    s.TimeAMString = QStringLiteral("fm");
    s.TimePMString = QStringLiteral("em");
    s.ShortMonthNames = {"jan", "feb", "mars", "apr", "maj", "juni", "juli", "aug", "sep", "okt", "nov", "dec"};
    s.LongMonthNames = {"januari", "februari", "mars",      "april",   "maj",      "juni",
                        "juli",    "augusti",  "september", "oktober", "november", "december"};
    s.ShortDayNames = {"sön", "mån", "tis", "ons", "tors", "fre", "lör"};
    s.LongDayNames = {"söndag", "måndag", "tisdag", "onsdag", "torsdag", "fredag", "lördag"};
    s.DecimalSeparator = u'.';
    return s;
}

// Puts the process formats back after a test that injected its own.
class InjectedFormats : public testing::Test {
protected:
    void SetUp() override
    {
        saved_ = platform::currentFormatSettings();
        platform::setCurrentFormatSettings(swedishFormats());
    }
    void TearDown() override { platform::setCurrentFormatSettings(saved_); }

private:
    platform::FormatSettings saved_;
};

class MemoryLog : public check::CheckLog {
public:
    void Clear() override { lines.clear(); }
    void Append(const QString &line) override { lines << line; }
    int Count() const override { return int(lines.size()); }
    QStringList lines;
};

// A database, the program's connection set on it, a log and the check, with
// hooks that record what a run asked of its surroundings.
class CheckRun : public InjectedFormats {
protected:
    explicit CheckRun(int dialect = 1) : database(options(dialect)) {}

    static fbtest::TestDatabase::Options options(int dialect)
    {
        fbtest::TestDatabase::Options o;
        o.dialect = dialect;
        return o;
    }

    void run()
    {
        database.disconnect();
        if (!set.Database.Connected())
            set.connect();
        check.RunCheck();
    }

    fbtest::TestDatabase database;
    dbtest::ConnectionSet set{database.path()};
    MemoryLog log;
    QStringList progress;
    int messagePoints = 0;
    int started = 0;
    int ended = 0;
    std::function<void()> atMessagePoint;
    check::DateCheck check{set.Database, set.Transaction, set.qryKoll, log,
                           check::CheckHooks{
                               [this] {
                                   ++messagePoints;
                                   if (atMessagePoint)
                                       atMessagePoint();
                               },
                               [this](const QString &text) { progress << text; },
                               [this] { ++started; },
                               [this] { ++ended; },
                           }};
};

class CheckRunDialect3 : public CheckRun {
protected:
    CheckRunDialect3() : CheckRun(3) {}
};

}  // namespace checktest
