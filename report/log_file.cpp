#include "report/log_file.h"

#include "platform/os.h"
#include "platform/save_target.h"
#include "report/file_errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>

#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace report {
namespace {

// Qt's error texts end in a period; the messages put their own punctuation.
QString reasonOf(const QFileDevice &file)
{
    QString reason = file.errorString();
    while (!reason.isEmpty() && (reason.back() == u'.' || reason.back().isSpace()))
        reason.chop(1);
    return reason;
}

}  // namespace

// Plain ASCII is the same in every single-byte code page, so such a line
// (nearly every line of a log) is copied into the file's bytes directly,
// many characters a step; the others go through the code page. A log of a
// million lines used to cost a million temporary byte arrays.
namespace {

// Writes the line's bytes at out when it is plain ASCII; false, with out
// written over, when it is not.
bool copyAscii(char *out, QStringView line)
{
    const char16_t *in = line.utf16();
    const qsizetype size = line.size();
    qsizetype i = 0;
#if defined(__SSE2__)
    // Sixteen characters a step, packed to bytes by the processor.
    const __m128i nonAscii = _mm_set1_epi16(short(0xFF80));
    __m128i anyWide = _mm_setzero_si128();
    for (; i + 16 <= size; i += 16) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + i));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + i + 8));
        anyWide = _mm_or_si128(anyWide, _mm_or_si128(low, high));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), _mm_packus_epi16(low, high));
    }
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(anyWide, nonAscii), _mm_setzero_si128())) != 0xFFFF)
        return false;
#endif
    std::uint64_t any = 0;
    for (; i + 4 <= size; i += 4) {
        std::uint64_t four;
        std::memcpy(&four, in + i, sizeof four);
        any |= four;
        const std::uint32_t bytes = std::uint32_t((four & 0xFF) | ((four >> 8) & 0xFF00) | ((four >> 16) & 0xFF0000) |
                                                  ((four >> 24) & 0xFF000000));
        std::memcpy(out + i, &bytes, sizeof bytes);
    }
    for (; i < size; ++i) {
        any |= in[i];
        out[i] = char(in[i]);
    }
    return (any & 0xFF80FF80FF80FF80u) == 0;
}

// Writes the line's bytes and its line break at used in bytes, which grows
// only when it has no room for them; returns the new end.
qsizetype appendLine(QByteArray &bytes, qsizetype used, const QString &line)
{
    if (bytes.size() - used < line.size() + 2)
        bytes.resize(used + line.size() + 2);
    if (copyAscii(bytes.data() + used, line)) {
        used += line.size();
    } else {
        // A code page may write a character in more than one byte.
        const QByteArray coded = platform::toAnsiCodePage(line);
        if (bytes.size() - used < coded.size() + 2)
            bytes.resize(used + coded.size() + 2);
        std::memcpy(bytes.data() + used, coded.constData(), std::size_t(coded.size()));
        used += coded.size();
    }
    bytes.data()[used++] = '\r';
    bytes.data()[used++] = '\n';
    return used;
}

}  // namespace

QByteArray logFileBytes(const QStringList &lines)
{
    qsizetype size = 0;
    for (const QString &line : lines)
        size += line.size() + 2;
    QByteArray bytes(size, Qt::Uninitialized);
    qsizetype used = 0;
    for (const QString &line : lines)
        used = appendLine(bytes, used, line);
    bytes.truncate(used);
    return bytes;
}

namespace {
// The bytes go out a megabyte at a time: a second copy of a long log in
// memory would cost as much again, and writing it from a small buffer that
// stays in the processor's cache is quicker too.
constexpr qsizetype kChunkBytes = 1 << 20;
}  // namespace

LogFileWriter::LogFileWriter(const QString &fileName, WhenNoNewFile whenNoNewFile)
    : path_(QFileInfo(fileName).absoluteFilePath()), nativePath_(QDir::toNativeSeparators(path_))
{
    // The new file is written beside the target and renamed over it, so
    // nothing opens the target itself for writing; the probe gives the
    // system's answer for the target before anything is written.
    const platform::SaveTargetProbe probe = platform::probeSaveTarget(path_);
    if (probe.notRegular)
        throw FileCreateError(nativePath_, QStringLiteral("Not a regular file"));
    if (probe.error != 0)
        throw FileCreateError(nativePath_, platform::systemErrorText(probe.error));
    probeCreated_ = probe.created;
    file_ = std::make_unique<QSaveFile>(path_);
    file_->setDirectWriteFallback(whenNoNewFile == WhenNoNewFile::WriteInPlace);
    if (!file_->open(QIODevice::WriteOnly)) {
        const QString reason = reasonOf(*file_);
        file_.reset();
        if (probeCreated_)
            QFile::remove(path_);
        // The probe opened the old file for writing: what failed is the new one beside it.
        if (whenNoNewFile == WhenNoNewFile::Fail && !probeCreated_)
            throw FileReplaceError(nativePath_, reason);
        throw FileCreateError(nativePath_, reason);
    }
    buffer_.resize(kChunkBytes);
}

LogFileWriter::~LogFileWriter()
{
    if (committed_)
        return;
    // QSaveFile drops the new file; a file that did not exist before stays away.
    file_.reset();
    if (probeCreated_)
        QFile::remove(path_);
}

void LogFileWriter::writeFailed()
{
    throw StreamWriteError(nativePath_, reasonOf(*file_));
}

// A write that stops short (a disk that fills up) is tried again with the
// rest, so that the failure comes with the system's reason for it.
void LogFileWriter::writeAll(const char *data, qsizetype size)
{
    while (size > 0) {
        const qint64 written = file_->write(data, size);
        if (written <= 0)
            writeFailed();
        data += written;
        size -= written;
    }
}

void LogFileWriter::flushBuffer()
{
    if (used_ == 0)
        return;
    writeAll(buffer_.constData(), used_);
    used_ = 0;
}

void LogFileWriter::write(QByteArrayView bytes)
{
    // An empty view may have no data at all, which memcpy must not be given.
    if (bytes.isEmpty())
        return;
    if (used_ + bytes.size() > buffer_.size())
        flushBuffer();
    if (bytes.size() >= buffer_.size()) {
        writeAll(bytes.data(), bytes.size());
        return;
    }
    std::memcpy(buffer_.data() + used_, bytes.data(), std::size_t(bytes.size()));
    used_ += bytes.size();
}

void LogFileWriter::writeLines(const QStringList &lines)
{
    for (const QString &line : lines) {
        if (used_ > 0 && buffer_.size() - used_ < line.size() + 2)
            flushBuffer();
        used_ = appendLine(buffer_, used_, line);
    }
}

void LogFileWriter::commit()
{
    flushBuffer();
    if (!file_->commit())
        writeFailed();
    committed_ = true;
}

}  // namespace report
