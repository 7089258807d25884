#pragma once

#include "check/run_hold.h"
#include "tests/support/swedish_formats.h"
#include "tests/support/test_database.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>

namespace guitest {

// The next attach held where the client waits on a server that does not
// answer, until released: the window shows that it connects, and a stop
// leaves the attach behind, as it leaves one that waits on the client. An
// attach made on the window's own thread would wait for ever: that one is
// let go at once, and onTheWindowsThread() tells of it.
class HeldAttach {
public:
    HeldAttach()
        : hold_(check::RunPoint::Attach, {}, 1, [this] {
              if (QThread::currentThread() != QCoreApplication::instance()->thread())
                  return;
              onTheWindowsThread_ = true;
              hold_.release();
          })
    {
    }
    bool reached() const { return hold_.reached(); }
    bool onTheWindowsThread() const { return onTheWindowsThread_; }
    void release() { hold_.release(); }

private:
    std::atomic<bool> onTheWindowsThread_{false};
    check::RunHold hold_;
};

// The formats of the runs in the window tests: ISO dates and hours without
// a leading zero, so a time before ten o'clock gives 18 characters, a finding.
struct TestFormats : fbtest::ScopedFormats {
    TestFormats() : fbtest::ScopedFormats(fbtest::swedishFormats(false)) {}
};

// Table BIG with rows 0 to rows - 1, each with one finding at 09:30.
inline void fillWithFindings(fbtest::TestDatabase &database, int rows)
{
    database.execute({
        "create table BIG (ID integer not null primary key, D date)",
        QStringLiteral("execute block as declare i integer = 0; begin while (i < %1) do begin "
                       "insert into BIG values (:i, '2014-06-05 09:30:00'); i = i + 1; end end")
            .arg(rows),
    });
    database.disconnect();
}

}  // namespace guitest
