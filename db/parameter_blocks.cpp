/*
 * Translates settings written as words into the byte blocks the client takes when it attaches or
 * starts a transaction. Both builders start with a version byte, reduce each name to lower case
 * without prefix, look it up in a constant table and append its code. An attachment item goes on
 * with a length byte and a value, while a transaction word is the code alone. Entries keep their
 * order and repeated ones are appended again; an unknown name throws, so no partial block is
 * returned.
 */
#include "db/parameter_blocks.h"

#include "db/database_error.h"

#include <ibase.h>

#include <array>
#include <string_view>

namespace db {

namespace {

// How a value is written after its code: Text as a length byte and the encoded bytes, Number as
// length 4 and four bytes, Flag as length 0 with nothing after it.
enum class Kind { Text, Number, Flag };

// The name must be in lower case and without "isc_dpb_", since it is compared with what
// plainName() leaves.
struct Parameter {
    std::string_view name;
    unsigned char code;
    Kind kind;
};

// The attachment parameters a settings file may name, with the form of their value.
constexpr std::array kAttachmentParameters{
    Parameter{"user_name", isc_dpb_user_name, Kind::Text},
    Parameter{"password", isc_dpb_password, Kind::Text},
    Parameter{"password_enc", isc_dpb_password_enc, Kind::Text},
    Parameter{"lc_ctype", isc_dpb_lc_ctype, Kind::Text},
    Parameter{"lc_messages", isc_dpb_lc_messages, Kind::Text},
    Parameter{"sql_role_name", isc_dpb_sql_role_name, Kind::Text},
    Parameter{"sys_user_name", isc_dpb_sys_user_name, Kind::Text},
    Parameter{"working_directory", isc_dpb_working_directory, Kind::Text},
    Parameter{"process_name", isc_dpb_process_name, Kind::Text},
    Parameter{"trusted_role", isc_dpb_trusted_role, Kind::Text},
    Parameter{"host_name", isc_dpb_host_name, Kind::Text},
    Parameter{"os_user", isc_dpb_os_user, Kind::Text},
    Parameter{"auth_plugin_list", isc_dpb_auth_plugin_list, Kind::Text},
    Parameter{"config", isc_dpb_config, Kind::Text},
    Parameter{"set_db_charset", isc_dpb_set_db_charset, Kind::Text},
    Parameter{"num_buffers", isc_dpb_num_buffers, Kind::Number},
    Parameter{"set_page_buffers", isc_dpb_set_page_buffers, Kind::Number},
    Parameter{"sql_dialect", isc_dpb_sql_dialect, Kind::Number},
    Parameter{"connect_timeout", isc_dpb_connect_timeout, Kind::Number},
    Parameter{"dummy_packet_interval", isc_dpb_dummy_packet_interval, Kind::Number},
    Parameter{"force_write", isc_dpb_force_write, Kind::Number},
    Parameter{"sweep_interval", isc_dpb_sweep_interval, Kind::Number},
    Parameter{"process_id", isc_dpb_process_id, Kind::Number},
    Parameter{"no_garbage_collect", isc_dpb_no_garbage_collect, Kind::Flag},
    Parameter{"no_db_triggers", isc_dpb_no_db_triggers, Kind::Number},
    Parameter{"utf8_filename", isc_dpb_utf8_filename, Kind::Flag},
    Parameter{"nolinger", isc_dpb_nolinger, Kind::Flag},
};

// Names follow the same rule as in Parameter; there is no kind because these words carry no value.
struct TransactionWord {
    std::string_view name;
    unsigned char code;
};

constexpr std::array kTransactionWords{
    TransactionWord{"consistency", isc_tpb_consistency},
    TransactionWord{"concurrency", isc_tpb_concurrency},
    TransactionWord{"shared", isc_tpb_shared},
    TransactionWord{"protected", isc_tpb_protected},
    TransactionWord{"exclusive", isc_tpb_exclusive},
    TransactionWord{"wait", isc_tpb_wait},
    TransactionWord{"nowait", isc_tpb_nowait},
    TransactionWord{"read", isc_tpb_read},
    TransactionWord{"write", isc_tpb_write},
    TransactionWord{"ignore_limbo", isc_tpb_ignore_limbo},
    TransactionWord{"read_committed", isc_tpb_read_committed},
    TransactionWord{"autocommit", isc_tpb_autocommit},
    TransactionWord{"rec_version", isc_tpb_rec_version},
    TransactionWord{"no_rec_version", isc_tpb_no_rec_version},
    TransactionWord{"no_auto_undo", isc_tpb_no_auto_undo},
};

// Lower-cased name without its optional prefix.
QString plainName(QString name, QStringView prefix)
{
    // Lower-casing comes before the prefix test, so "ISC_TPB_NoWait" also loses its prefix and
    // becomes "nowait".
    name = name.trimmed().toLower();
    if (name.startsWith(prefix))
        name.remove(0, prefix.size());
    return name;
}

// Serves both tables, whose entries need only a name member. The pointer returned leads into the
// table itself, so it stays valid as long as the table does; null means no match.
template <typename Table>
auto findByName(const Table &table, const QString &name) -> const typename Table::value_type *
{
    // Characters outside Latin-1 cannot survive this conversion, but the table names are plain
    // ASCII, so such a name simply finds nothing. The bytes need a variable of their own because
    // the string_view below only points at them.
    const QByteArray latin = name.toLatin1();
    for (const auto &entry : table)
        if (std::string_view(latin.constData(), latin.size()) == entry.name)
            return &entry;
    return nullptr;
}

// Writes the length byte and then the value, lowest byte first: 10000 (0x2710) gives 04 10 27 00
// 00. The cast to unsigned makes the shifts of a negative number well defined.
void appendNumber(QByteArray &block, qint32 value)
{
    block.append(char(4));
    for (int shift = 0; shift < 32; shift += 8)  // the client's byte order is little-endian
        block.append(char((quint32(value) >> shift) & 0xFF));
}

}  // namespace

// A free function, so that its address can be the default for the encode argument.
QByteArray utf8Text(const QString &text)
{
    return text.toUtf8();
}

QByteArray buildAttachmentParameters(const QStringList &entries, TextEncoder encode)
{
    // An empty list still gives a block, made of the version byte alone.
    QByteArray block(1, char(isc_dpb_version1));
    for (const QString &rawEntry : entries) {
        const QString entry = rawEntry.trimmed();
        if (entry.isEmpty())
            continue;
        // Only the first "=" divides the entry, so a text value may contain more of them:
        // "password=a=b" has the value "a=b". Blanks right after the "=" stay part of a text
        // value, while those at the end went with the trim above.
        const qsizetype equals = entry.indexOf(u'=');
        const QString rawName = equals < 0 ? entry : entry.left(equals);
        const QString value = equals < 0 ? QString() : entry.mid(equals + 1);
        const QString name = plainName(rawName, u"isc_dpb_");
        const Parameter *parameter = findByName(kAttachmentParameters, name);
        if (!parameter)
            throw DatabaseError(QStringLiteral("Unknown database parameter \"%1\"").arg(rawName.trimmed()));

        block.append(char(parameter->code));
        switch (parameter->kind) {
        case Kind::Text: {
            const QByteArray bytes = encode(value);
            // The length has a single byte to itself, and it counts encoded bytes, not characters:
            // 200 times "å" is 400 bytes in UTF-8 and is refused.
            if (bytes.size() > 255)
                throw DatabaseError(QStringLiteral("The value of database parameter \"%1\" is longer than 255 bytes")
                                        .arg(rawName.trimmed()));
            block.append(char(bytes.size()));
            block.append(bytes);
            break;
        }
        case Kind::Number: {
            bool ok = false;
            // An empty value, a missing "=" or a number beyond 32 bits all leave ok false.
            const qint32 number = value.trimmed().toInt(&ok);
            if (!ok)
                throw DatabaseError(
                    QStringLiteral("Database parameter \"%1\" needs a whole number").arg(rawName.trimmed()));
            appendNumber(block, number);
            break;
        }
        case Kind::Flag: block.append(char(0)); break;
        }
    }
    return block;
}

QByteArray buildTransactionParameters(const QStringList &entries)
{
    QByteArray block(1, char(isc_tpb_version3));
    for (const QString &entry : entries) {
        const QString name = plainName(entry, u"isc_tpb_");
        // Tested after the prefix is gone, so a bare "isc_tpb_" is skipped as well, whereas a bare
        // "isc_dpb_" above is an unknown name.
        if (name.isEmpty())
            continue;
        const TransactionWord *word = findByName(kTransactionWords, name);
        if (!word)
            throw DatabaseError(QStringLiteral("Unknown transaction parameter \"%1\"").arg(entry.trimmed()));
        block.append(char(word->code));
    }
    return block;
}

}  // namespace db
