// The attachment parameters come from the settings file as "name=value"
// entries, one of them the password. Whatever the entries, the builder gives
// either an error or a block the client library can walk to its end, its
// texts in UTF-8 as a client of Firebird 3 or later gets them (the
// connection marks the block isc_dpb_utf8_filename); and an error never
// shows a password.
//
// Input: UTF-8 text, one entry per line; the same lines also go to the
// transaction parameter builder as words.
#include "fuzz_check.h"

#include "db/database_error.h"
#include "db/parameter_blocks.h"

#include <ibase.h>

#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

namespace {

constexpr QChar kFiller = QChar(0x01);

struct Outcome {
    std::optional<QByteArray> block;
    QString error;
};

template <typename Build>
Outcome run(Build build, const QStringList &entries)
{
    Outcome outcome;
    try {
        outcome.block = build(entries);
    } catch (const db::DatabaseError &error) {
        FUZZ_CHECK(!error.message().isEmpty(), "an error without a message", entries.join(u'\n'));
        // what() is a C string: a NUL taken from the entries ends it early, nothing else may differ.
        FUZZ_CHECK(std::strcmp(error.message().toUtf8().constData(), error.what()) == 0, "what() is not the message",
                   error.message());
        outcome.error = error.message();
    }
    return outcome;
}

// The name part of an entry the builder reads as name=value, lower-cased.
std::optional<qsizetype> valueStart(const QString &trimmedEntry)
{
    const qsizetype equals = trimmedEntry.indexOf(u'=');
    if (equals < 0)
        return std::nullopt;
    return equals + 1;
}

bool isPasswordEntry(const QString &trimmedEntry)
{
    const auto start = valueStart(trimmedEntry);
    return start && trimmedEntry.first(*start - 1).toLower().contains(QStringLiteral("password"));
}

quint32 littleEndian32(const QByteArray &bytes, qsizetype at)
{
    quint32 value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | quint8(bytes[at + i]);
    return value;
}

void checkAttachmentBlock(const QByteArray &block, const QStringList &entries)
{
    const auto what = [&] { return entries.join(u'\n'); };
    FUZZ_CHECK(!block.isEmpty() && quint8(block[0]) == isc_dpb_version1, "the block does not start with its version",
               what());
    QStringList given;
    for (const QString &entry : entries)
        if (!entry.trimmed().isEmpty())
            given << entry.trimmed();

    qsizetype at = 1;
    qsizetype index = 0;
    while (at < block.size()) {
        FUZZ_CHECK(at + 1 < block.size(), "a parameter without its length byte", what());
        const quint8 code = quint8(block[at]);
        const qsizetype length = quint8(block[at + 1]);
        FUZZ_CHECK(at + 2 + length <= block.size(), "a parameter runs past the end of the block", what());
        FUZZ_CHECK(index < given.size(), "more parameters than entries", what());
        const QString &entry = given[index];
        const QString name = entry.left(entry.indexOf(u'=')).trimmed().toLower();
        const QString value = valueStart(entry) ? entry.mid(*valueStart(entry)) : QString();
        const QByteArray bytes = block.mid(at + 2, length);
        if (name == QLatin1String("password") || name == QLatin1String("isc_dpb_password")) {
            FUZZ_CHECK(code == isc_dpb_password, "the password went in under another code", entry);
            FUZZ_CHECK(bytes == value.toUtf8(), "the password is not its value's UTF-8 bytes", entry);
        } else if (name == QLatin1String("user_name") || name == QLatin1String("isc_dpb_user_name")) {
            FUZZ_CHECK(code == isc_dpb_user_name, "the user name went in under another code", entry);
            FUZZ_CHECK(bytes == value.toUtf8(), "the user name is not its value's UTF-8 bytes", entry);
        } else if (name == QLatin1String("num_buffers") || name == QLatin1String("isc_dpb_num_buffers")) {
            FUZZ_CHECK(code == isc_dpb_num_buffers && length == 4, "a number is not four bytes", entry);
            FUZZ_CHECK(qint32(littleEndian32(bytes, 0)) == value.trimmed().toInt(), "the number changed", entry);
        }
        at += 2 + length;
        ++index;
    }
    FUZZ_CHECK(at == block.size() && index == given.size(), "the parameters do not fill the block exactly", what());
}

void checkTransactionBlock(const QByteArray &block, const QStringList &entries)
{
    const auto what = [&] { return entries.join(u'\n'); };
    FUZZ_CHECK(!block.isEmpty() && quint8(block[0]) == isc_tpb_version3, "the block does not start with its version",
               what());
    // One code per word; a blank entry or the bare prefix names nothing.
    qsizetype words = 0;
    for (const QString &entry : entries) {
        const QString word = entry.trimmed().toLower();
        if (!word.isEmpty() && word != QLatin1String("isc_tpb_"))
            ++words;
    }
    FUZZ_CHECK(block.size() == 1 + words, "not one code per word", what());
    for (qsizetype i = 1; i < block.size(); ++i)
        FUZZ_CHECK(quint8(block[i]) >= isc_tpb_consistency && quint8(block[i]) <= isc_tpb_no_auto_undo,
                   "a code outside the transaction parameters", what());
}

// The block in UTF-8, the builder's default.
QByteArray utf8Block(const QStringList &entries)
{
    return db::buildAttachmentParameters(entries);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    text.replace(kFiller, QChar(0x02));  // the filler below marks where a password was
    const QStringList entries = text.split(u'\n');

    const Outcome attachment = run(utf8Block, entries);
    if (attachment.block)
        checkAttachmentBlock(*attachment.block, entries);

    // The same entries with every password replaced by filler of the same
    // encoded length, which takes the same path through the builder: an error
    // text that changes, or that shows the filler, shows the password.
    QStringList masked;
    for (const QString &entry : entries) {
        const QString trimmed = entry.trimmed();
        if (isPasswordEntry(trimmed)) {
            const qsizetype start = *valueStart(trimmed);
            const auto length = trimmed.mid(start).toUtf8().size();
            masked << trimmed.first(start) + QString(length, kFiller);
        } else {
            masked << entry;
        }
    }
    const Outcome maskedAttachment = run(utf8Block, masked);
    FUZZ_CHECK(attachment.block.has_value() == maskedAttachment.block.has_value(),
               "the password's text decided whether the block could be built", text);
    FUZZ_CHECK(attachment.error == maskedAttachment.error, "the error text depends on a password",
               attachment.error + QStringLiteral(" / ") + maskedAttachment.error);
    FUZZ_CHECK(!maskedAttachment.error.contains(kFiller), "the error text shows a password", maskedAttachment.error);

    const Outcome transaction = run(db::buildTransactionParameters, entries);
    if (transaction.block)
        checkTransactionBlock(*transaction.block, entries);
    return 0;
}
