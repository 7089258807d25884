#include "platform/list_separator.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <iterator>
#include <string>

namespace {

// The user's own list separator, as the regional settings set it, read at
// each call (Excel reads a CSV file with it); put back afterwards.
TEST(WindowsListSeparator, TheUsersOwnSettingAsItIsNow)
{
    wchar_t before[8] = {};
    ASSERT_GT(GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SLIST, before, int(std::size(before))), 0);
    for (const wchar_t *separator : {L";", L"|", L","}) {
        ASSERT_TRUE(SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SLIST, separator));
        EXPECT_EQ(platform::listSeparator(), QString::fromWCharArray(separator));
    }
    SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SLIST, before);
    EXPECT_EQ(platform::listSeparator(), QString::fromWCharArray(before));
}

}  // namespace
