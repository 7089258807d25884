#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// The 8-bit encodings text comes in from the suite's files: UTF-8, or
// Windows-1252, the code page of the suite's programs.
enum class TextEncoding { Utf8, Windows1252 };

// Windows-1252 as the system converts it: a character without an exact
// equivalent becomes its best-fit substitute (the base letter of an accented
// letter, the plain form of a compatibility character), else "?".
QByteArray toWindows1252(QStringView text);

// The five bytes that code page leaves undefined come back as U+0081, U+008D,
// U+008F, U+0090 and U+009D, as the system decodes them.
QString fromWindows1252(QByteArrayView bytes);

}  // namespace platform
