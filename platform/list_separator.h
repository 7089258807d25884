#pragma once

#include <QString>
#include <QStringView>

namespace platform {

// The user's list separator, as a spreadsheet reads a CSV file with it:
// Windows' own setting (";" under Swedish formats, "," under English ones);
// elsewhere the one that goes with the decimal separator of the user's
// locale (listSeparatorFor).
QString listSeparator();

// ";" where numbers are written with a decimal comma, which a "," between
// fields would split, else ",": the rule Windows' own defaults follow.
QString listSeparatorFor(QStringView decimalSeparator);

}  // namespace platform
