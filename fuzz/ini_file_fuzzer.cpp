// The settings file is the one input a user edits by hand, in any editor and
// any encoding. The whole fuzz input is the file; the names looked up are
// taken from it too, so that lookups also hit sections and keys that exist.
#include "fuzz_check.h"

#include "platform/ini_file.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

using platform::IniFile;

namespace {

const QString &profilePath()
{
    // One file per process, rewritten for every input; TMPDIR decides where.
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("tovek.ini"));
    return path;
}

// Section and key names as a reader of the text would see them, a few of each.
void collectNames(const QString &text, QStringList &sections, QStringList &keys)
{
    const auto lines = QStringView(text).split(u'\n');
    for (QStringView line : lines) {
        line = line.trimmed();
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            if (close > 0 && sections.size() < 4)
                sections << line.sliced(1, close - 1).toString();
        } else if (const qsizetype equals = line.indexOf(u'='); equals >= 0 && keys.size() < 4) {
            keys << line.first(equals).toString();
        }
    }
}

QString swapAsciiCase(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
        else if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    }
    return out;
}

QString expectedDefault(const QString &defaultValue)
{
    qsizetype end = defaultValue.size();
    while (end > 0 && defaultValue.at(end - 1) == u' ')
        --end;
    return defaultValue.left(qMin<qsizetype>(end, IniFile::kMaxValueLength));
}

void checkLookup(const IniFile &ini, const QString &section, const QString &key, const QString &defaultValue)
{
    const QString value = ini.readString(section, key, defaultValue);
    const auto where = [&] { return section + u'/' + key + QStringLiteral(" -> ") + value; };
    FUZZ_CHECK(value.size() <= IniFile::kMaxValueLength, "value longer than the buffer", where());
    FUZZ_CHECK(ini.readString(section, key, defaultValue) == value, "same lookup, different value", where());
    // Blanks around the names never count.
    FUZZ_CHECK(ini.readString(QStringLiteral(" \t") + section + u' ', key + u'\t', defaultValue) == value,
               "blanks around the names changed the value", where());
    // Names match without regard to case; ASCII case changes keep the case fold of any name.
    FUZZ_CHECK(ini.readString(swapAsciiCase(section), swapAsciiCase(key), defaultValue) == value,
               "the case of the names changed the value", where());
    // A key name ends at the first '=', so a name holding one is never found.
    FUZZ_CHECK(ini.readString(section, key + QStringLiteral("=x"), defaultValue) == expectedDefault(defaultValue),
               "a key that cannot exist did not give the default", where());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    {
        QFile file(profilePath());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            return 0;
    }
    const IniFile ini(profilePath());

    // Names as the UTF-8 and the Windows-1252 reading of the bytes show them.
    QStringList sections{QStringLiteral("COMMON"), QStringLiteral("PASSWORD")};
    QStringList keys{QStringLiteral("DatabaseName"), QStringLiteral("Password")};
    collectNames(QString::fromUtf8(bytes), sections, keys);
    collectNames(QString::fromLatin1(bytes), sections, keys);

    // The input itself as a default value: long ones, trailing blanks, any characters.
    const QString defaultValue = QString::fromUtf8(bytes.right(3000));
    for (const QString &section : sections)
        for (const QString &key : keys)
            checkLookup(ini, section, key, defaultValue);
    return 0;
}
