#pragma once

#include <QFont>

namespace window {

// The window's fonts by the names the suite's windows use. Where a family is
// missing, a metric twin stands in (see window_fonts.cpp).
QFont windowFont();      // "Tahoma", 11 px
QFont boldWindowFont();  // "Tahoma", 11 px, bold
QFont fixedFont();       // "Courier New", 11 px: the log and its column heading

}  // namespace window
