#pragma once

#include <QString>

namespace fbtest {

// The Firebird server the test run started on loopback (scripts/fbserver.sh).
struct TestServer {
    QString address;   // "127.0.0.1/PORT"
    QString password;  // SYSDBA's password, set by the script at start
    bool available() const { return !address.isEmpty(); }
};

// Empty when no server runs for this test run (DK_SERVER_STATE unset or not started).
TestServer testServer();

}  // namespace fbtest
