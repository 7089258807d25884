#include "db/connection.h"

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

TEST(ConnectParams, AsConfiguredHasUserAndNoPassword)
{
    db::Connection connection;
    EXPECT_EQ(connection.ConnectParams.UserName(), "SYSDBA");
    EXPECT_EQ(connection.ConnectParams.Password(), "");
    EXPECT_FALSE(connection.DBParams.join('\n').contains("password", Qt::CaseInsensitive));
}

TEST(ConnectParams, PasswordIsAppendedReplacedAndRemoved)
{
    db::Connection connection;
    const QStringList configured = connection.DBParams;

    connection.ConnectParams.setPassword("first");
    EXPECT_EQ(connection.DBParams, configured + QStringList{"password=first"});
    EXPECT_EQ(connection.ConnectParams.Password(), "first");

    connection.ConnectParams.setPassword("a=b");
    EXPECT_EQ(connection.DBParams, configured + QStringList{"password=a=b"});
    EXPECT_EQ(connection.ConnectParams.Password(), "a=b");

    connection.ConnectParams.setPassword("");
    EXPECT_EQ(connection.DBParams, configured);
    EXPECT_EQ(connection.ConnectParams.Password(), "");
}

TEST(ConnectParams, EntriesMatchedWithoutRegardToCaseAndPrefix)
{
    db::Connection connection;
    connection.DBParams = {"USER_NAME=ann", "isc_dpb_PASSWORD=pw", "lc_ctype=x"};
    EXPECT_EQ(connection.ConnectParams.UserName(), "ann");
    EXPECT_EQ(connection.ConnectParams.Password(), "pw");
    connection.ConnectParams.setPassword("new");
    EXPECT_EQ(connection.DBParams, (QStringList{"USER_NAME=ann", "password=new", "lc_ctype=x"}));
}

}  // namespace
