#include "tests/support/test_database.h"

#include <gtest/gtest.h>

#include <stdexcept>

// Under Wine there is no Firebird client, so the test programs that share
// source files with the Linux ones leave out the cases that run statements
// on the engine (CMakeLists.txt filters them by name). Should one run
// anyway, it fails here instead of pretending.
namespace fbtest {

namespace {
[[noreturn]] void noDatabase()
{
    throw std::runtime_error("no Firebird database in the Windows tests");
}
}  // namespace

TestDatabase::TestDatabase()
{
    noDatabase();
}
TestDatabase::TestDatabase(const Options &)
{
    noDatabase();
}
TestDatabase::~TestDatabase() = default;
QString TestDatabase::connectionName() const
{
    noDatabase();
}
void TestDatabase::execute(const QString &)
{
    noDatabase();
}
void TestDatabase::execute(const QStringList &)
{
    noDatabase();
}
void TestDatabase::disconnect()
{
    noDatabase();
}

}  // namespace fbtest
