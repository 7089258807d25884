#include "platform/list_separator.h"
#include "tests/support/qt_printers.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

// The separator a spreadsheet of the locale reads a CSV file with: ";"
// where numbers have a decimal comma, which "," would split.
TEST(ListSeparator, ASemicolonWhereNumbersHaveADecimalComma)
{
    const struct {
        const char *locale;
        const char *separator;
    } rows[] = {
        {"sv_SE", ";"}, {"de_DE", ";"}, {"fi_FI", ";"}, {"fr_FR", ";"}, {"en_US", ","}, {"en_GB", ","}, {"C", ","},
    };
    for (const auto &row : rows)
        EXPECT_EQ(platform::listSeparatorFor(QLocale(QString::fromLatin1(row.locale)).decimalPoint()),
                  QString::fromLatin1(row.separator))
            << row.locale;
    EXPECT_FALSE(platform::listSeparator().isEmpty());
}

}  // namespace
