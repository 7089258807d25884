#pragma once

#include "check/check_log.h"
#include "check/date_check.h"
#include "platform/format_settings.h"
#include "tests/db/db_fixture.h"
#include "tests/support/memory_log.h"
#include "tests/support/swedish_formats.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace checktest {

using fbtest::swedishFormats;

// Puts the process formats back after a test that injected its own.
class InjectedFormats : public testing::Test {
private:
    fbtest::ScopedFormats formats_{swedishFormats()};
};

using fbtest::MemoryLog;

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
