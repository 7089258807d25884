#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>

#include <iomanip>
#include <ostream>

// GoogleTest finds these by argument-dependent lookup, so failures show Qt
// values as text (and bytes in hex) instead of raw object bytes.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"';
    for (const QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F)
            *out << static_cast<char>(c.unicode());
        else
            *out << "\\u" << std::hex << std::setw(4) << std::setfill('0') << unsigned(c.unicode()) << std::dec;
    }
    *out << "\" (" << text.size() << " units)";
}

inline void PrintTo(const QByteArray &bytes, std::ostream *out)
{
    *out << "bytes[" << bytes.size() << "]{" << bytes.left(64).toHex(' ').constData()
         << (bytes.size() > 64 ? " ..." : "") << '}';
}

inline void PrintTo(QChar c, std::ostream *out)
{
    PrintTo(QString(c), out);
}
