/*
 * Checks that a connection's user name and password have no store apart from its list of
 * name=value parameters: setting a password edits that list, and reading one searches it.
 */
#include "db/connection.h"

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

TEST(ConnectParams, AsConfiguredHasUserAndNoPassword)
{
    db::Connection connection;
    EXPECT_EQ(connection.connectParams.userName(), "SYSDBA");
    EXPECT_EQ(connection.connectParams.password(), "");
    EXPECT_FALSE(connection.parameters.join('\n').contains("password", Qt::CaseInsensitive));
}

TEST(ConnectParams, PasswordIsAppendedReplacedAndRemoved)
{
    db::Connection connection;
    const QStringList configured = connection.parameters;

    connection.connectParams.setPassword("first");
    EXPECT_EQ(connection.parameters, configured + QStringList{"password=first"});
    EXPECT_EQ(connection.connectParams.password(), "first");

    // The value itself may hold an equals sign: the entry password=a=b reads back as a=b, so only
    // the first sign separates name from value.
    connection.connectParams.setPassword("a=b");
    EXPECT_EQ(connection.parameters, configured + QStringList{"password=a=b"});
    EXPECT_EQ(connection.connectParams.password(), "a=b");

    // An empty password takes the entry out; a leftover "password=" would make the list differ
    // from the configured one.
    connection.connectParams.setPassword("");
    EXPECT_EQ(connection.parameters, configured);
    EXPECT_EQ(connection.connectParams.password(), "");
}

TEST(ConnectParams, EntriesMatchedWithoutRegardToCaseAndPrefix)
{
    db::Connection connection;
    connection.parameters = {"USER_NAME=ann", "isc_dpb_PASSWORD=pw", "lc_ctype=x"};
    EXPECT_EQ(connection.connectParams.userName(), "ann");
    EXPECT_EQ(connection.connectParams.password(), "pw");
    // The entry is replaced where it stands, second of three, and its name loses the prefix and
    // capitals.
    connection.connectParams.setPassword("new");
    EXPECT_EQ(connection.parameters, (QStringList{"USER_NAME=ann", "password=new", "lc_ctype=x"}));
}

}  // namespace
