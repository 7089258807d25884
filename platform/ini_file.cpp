#include "platform/ini_file.h"

#include "platform/code_page.h"

#include <QFile>
#include <QStringDecoder>

#include <utility>

// The rules follow the system's profile-string function as callers rely on it:
// - section and key names match without regard to case (Unicode case folding);
// - only the first section of a name is searched, and its first matching key wins;
// - blanks (space, tab) around names and values do not count;
// - one pair of equal quote marks (" or ') around a value is dropped;
// - lines whose first non-blank character is ';' are comments; a line inside a
//   section without '=' is skipped; lines before the first section are ignored;
// - a value is cut to kMaxValueLength characters; a missing file, section or key
//   gives the default (trailing spaces cut, as the system does), a present empty
//   value gives the empty text.
// A line starting with '[' names a section up to the first ']'; without a ']'
// it is not a section header and is read like any other line.

namespace platform {
namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

QStringView trimBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

bool sameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString decodeUtf16(QByteArrayView bytes, QStringConverter::Encoding encoding)
{
    // An odd trailing byte is half a character: drop it.
    bytes.truncate(bytes.size() & ~qsizetype(1));
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    return decoder.decode(bytes);
}

// A byte order mark decides; without one the text is UTF-8 when every byte
// sequence is valid UTF-8, and otherwise Windows-1252 (files saved by older
// editors in the system's ANSI code page). The form, where asked for, is
// Windows-1252 only in that last case.
QString decodeProfile(const QByteArray &data, TextEncoding *form = nullptr)
{
    if (form)
        *form = TextEncoding::Utf8;
    const auto bytes = QByteArrayView(data);
    if (bytes.startsWith("\xFF\xFE"))
        return decodeUtf16(bytes.sliced(2), QStringConverter::Utf16LE);
    if (bytes.startsWith("\xFE\xFF"))
        return decodeUtf16(bytes.sliced(2), QStringConverter::Utf16BE);
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        // The mark promises UTF-8; invalid sequences become U+FFFD.
        QStringDecoder decoder(QStringConverter::Utf8, QStringDecoder::Flag::Stateless);
        return decoder.decode(bytes.sliced(3));
    }
    QStringDecoder decoder(QStringConverter::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (!decoder.hasError())
        return text;
    if (form)
        *form = TextEncoding::Windows1252;
    return fromWindows1252(bytes);
}

QString unquoted(QStringView value)
{
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == u'"' || first == u'\'') && value.back() == first)
            value = value.sliced(1, value.size() - 2);
    }
    return value.left(IniFile::kMaxValueLength).toString();
}

// Walks the lines of the decoded text without splitting it into a list, so
// that a huge file costs one pass and no per-line allocation.
class LineReader {
public:
    explicit LineReader(QStringView text) : rest_(text) {}

    bool next(QStringView &line)
    {
        if (done_)
            return false;
        qsizetype end = 0;
        while (end < rest_.size() && rest_[end] != u'\n' && rest_[end] != u'\r')
            ++end;
        line = rest_.first(end);
        if (end == rest_.size()) {
            done_ = true;
        } else {
            // "\r\n" leaves an empty line behind, which no rule treats as anything.
            rest_ = rest_.sliced(end + 1);
        }
        return true;
    }

private:
    QStringView rest_;
    bool done_ = false;
};

enum class LineKind { Other, Comment, Section, Entry };

struct ParsedLine {
    LineKind kind = LineKind::Other;
    QStringView name;   // section or key name, trimmed
    QStringView value;  // entry value, trimmed
};

ParsedLine parseLine(QStringView raw)
{
    ParsedLine parsed;
    const QStringView line = trimBlanks(raw);
    if (line.isEmpty())
        return parsed;
    if (line.front() == u';') {
        parsed.kind = LineKind::Comment;
        return parsed;
    }
    if (line.front() == u'[') {
        const qsizetype close = line.indexOf(u']');
        if (close > 0) {
            parsed.kind = LineKind::Section;
            parsed.name = trimBlanks(line.sliced(1, close - 1));
            return parsed;
        }
    }
    const qsizetype equals = line.indexOf(u'=');
    if (equals < 0)
        return parsed;
    parsed.kind = LineKind::Entry;
    parsed.name = trimBlanks(line.first(equals));
    parsed.value = trimBlanks(line.sliced(equals + 1));
    return parsed;
}

QString defaultResult(const QString &defaultValue)
{
    qsizetype end = defaultValue.size();
    while (end > 0 && defaultValue.at(end - 1) == u' ')
        --end;
    return defaultValue.left(qMin<qsizetype>(end, IniFile::kMaxValueLength));
}

}  // namespace

IniFile::IniFile(QString path) : path_(std::move(path)) {}

TextEncoding IniFile::encoding() const
{
    QFile file(path_);
    TextEncoding form = TextEncoding::Utf8;
    if (file.open(QIODevice::ReadOnly))
        decodeProfile(file.readAll(), &form);
    return form;
}

// The file is read anew on every call, as the system does: the suite's other
// programs may change it while this one runs, the file is small, and a reader
// that keeps nothing cannot hand out stale values.
QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly))
        return defaultResult(defaultValue);
    const QString text = decodeProfile(file.readAll());
    file.close();

    const QStringView wantedSection = trimBlanks(section);
    const QStringView wantedKey = trimBlanks(key);
    bool inSection = false;
    LineReader lines(text);
    QStringView raw;
    while (lines.next(raw)) {
        const ParsedLine line = parseLine(raw);
        switch (line.kind) {
        case LineKind::Section:
            // Only the first section of the name is searched.
            if (inSection)
                return defaultResult(defaultValue);
            inSection = sameName(line.name, wantedSection);
            break;
        case LineKind::Entry:
            if (inSection && sameName(line.name, wantedKey))
                return unquoted(line.value);
            break;
        case LineKind::Comment:
        case LineKind::Other: break;
        }
    }
    return defaultResult(defaultValue);
}

}  // namespace platform
