#pragma once

#include <QString>

namespace fbtest {

// The padding of a log line's columns.
inline QString blanks(int n)
{
    return QString(n, u' ');
}

}  // namespace fbtest
