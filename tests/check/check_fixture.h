#pragma once

#include "check/check_job.h"
#include "db/connection.h"
#include "platform/format_settings.h"
#include "tests/support/recording_listener.h"
#include "tests/support/swedish_formats.h"
#include "tests/support/test_database.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace checktest {

using fbtest::swedishFormats;

// Puts the process formats back after a test that injected its own.
class InjectedFormats : public testing::Test {
private:
    fbtest::ScopedFormats formats_{swedishFormats()};
};

// A database, a connection to it and a listener that keeps what a run told.
// run() runs one check job on this thread with the process formats.
class CheckRun : public InjectedFormats {
protected:
    explicit CheckRun(int dialect = 1) : database(options(dialect)) { connection.databaseName = database.path(); }

    static fbtest::TestDatabase::Options options(int dialect)
    {
        fbtest::TestDatabase::Options o;
        o.dialect = dialect;
        return o;
    }

    void connect()
    {
        database.disconnect();
        if (!connection.isConnected())
            connection.setConnected(true);
    }

    // Connects when needed and runs the check once; the outcome is returned
    // and kept in log.outcome.
    check::RunOutcome run(check::ReadOptions options = {})
    {
        connect();
        return runJob(options);
    }

    check::RunOutcome runJob(check::ReadOptions options = {})
    {
        check::CheckJob job(connection, platform::currentFormatSettings(), log, options);
        current = &job;
        job.run();
        current = nullptr;
        return log.outcome;
    }

    fbtest::TestDatabase database;
    db::Connection connection{QStringLiteral("Form1.Database")};
    fbtest::RecordingListener log;
    // The job of the run in progress, for listeners that stop it.
    check::CheckJob *current = nullptr;
};

class CheckRunDialect3 : public CheckRun {
protected:
    CheckRunDialect3() : CheckRun(3) {}
};

}  // namespace checktest
