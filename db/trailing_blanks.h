#pragma once

#include <QString>

namespace db {

// The text without its trailing blanks: every trailing character with a
// code below 33, as the server pads CHAR values and stored names.
inline QString withoutTrailingBlanks(QString text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).unicode() < 33)
        --end;
    text.truncate(end);
    return text;
}

}  // namespace db
