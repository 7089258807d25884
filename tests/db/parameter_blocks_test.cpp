#include "db/database_error.h"
#include "db/parameter_blocks.h"
#include "platform/client_text.h"
#include "platform/code_page.h"
#include "platform/os.h"

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

#include <ibase.h>

namespace {

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    // Each int keeps only its low eight bits, so a length such as 254 is stored correctly even
    // where char is signed.
    for (int v : values)
        out.append(char(v));
    return out;
}

// One text parameter as it stands in the block: code byte, length byte, value. An empty value
// still yields two bytes, the code and a 0. The length has one byte, so the value may hold at most
// 255.
QByteArray text(int code, const QByteArray &value)
{
    return bytes({code, int(value.size())}) + value;
}

struct DpbCase {
    // Also used as part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char *name;
    QStringList entries;
    QByteArray expected;  // without the leading version byte
};

// Named in test listings by the case's name.
void PrintTo(const DpbCase &c, std::ostream *out)
{
    *out << c.name;
}

class AttachmentParameters : public testing::TestWithParam<DpbCase> {};

TEST_P(AttachmentParameters, BuildsTheBlock)
{
    const DpbCase &c = GetParam();
    // The version byte is added here, so the cases with no expected bytes still require a block of
    // that one byte.
    EXPECT_EQ(db::buildAttachmentParameters(c.entries), bytes({isc_dpb_version1}) + c.expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, AttachmentParameters,
    testing::Values(
        DpbCase{"AsConfigured",
                {"user_name=SYSDBA", "isc_dpb_lc_ctype=iso8859_1", "sql_role_name="},
                text(isc_dpb_user_name, "SYSDBA") + text(isc_dpb_lc_ctype, "iso8859_1") +
                    text(isc_dpb_sql_role_name, "")},
        DpbCase{"Empty", {}, {}},
        DpbCase{"BlankAndEmptyEntriesSkipped", {"", "   ", "\t"}, {}},
        DpbCase{"EntryTrimmed", {"  user_name=SYSDBA  "}, text(isc_dpb_user_name, "SYSDBA")},
        DpbCase{"NameWithoutRegardToCase", {"ISC_DPB_USER_NAME=a", "Password=b"},
                text(isc_dpb_user_name, "a") + text(isc_dpb_password, "b")},
        DpbCase{"ValueKeepsItsCaseAndEquals", {"password=Ab=C d"}, text(isc_dpb_password, "Ab=C d")},
        DpbCase{"NameAloneIsEmptyValue", {"sql_role_name"}, text(isc_dpb_sql_role_name, "")},
        // The connection marks the block with isc_dpb_utf8_filename, which
        // makes the client take every string of it as UTF-8: the texts are
        // UTF-8 on every system, never the ANSI code page's bytes on Windows.
        DpbCase{"NonAsciiValueInUtf8", {"password=\xc3\xa5"}, text(isc_dpb_password, "\xc3\xa5")},
        DpbCase{"SwedishLettersInEveryTextAsUtf8",
                {QStringLiteral("user_name=Åsa_Öberg"), QStringLiteral("password=lösen-ÅÄÖ-åäö"),
                 QStringLiteral("sql_role_name=Läsare")},
                text(isc_dpb_user_name, "\xc3\x85sa_\xc3\x96" "berg") +
                    text(isc_dpb_password, "l\xc3\xb6sen-\xc3\x85\xc3\x84\xc3\x96-\xc3\xa5\xc3\xa4\xc3\xb6") +
                    text(isc_dpb_sql_role_name, "L\xc3\xa4sare")},
        // Characters outside Windows-1252 stay themselves rather than a best fit or "?".
        DpbCase{"CharactersOutsideTheCodePageAsUtf8", {QStringLiteral("password=€ł\U0001F600")},
                text(isc_dpb_password, "\xe2\x82\xac\xc5\x82\xf0\x9f\x98\x80")},
        // A decomposed "å" (a and a combining ring) is another password: sent as given, not normalized.
        DpbCase{"DecomposedLetterAsGiven", {QStringLiteral("password=a\u030A")},
                text(isc_dpb_password, "a\xcc\x8a")},
        DpbCase{"NumberFourBytesLittleEndian", {"num_buffers=258"},
                bytes({isc_dpb_num_buffers, 4, 2, 1, 0, 0})},
        DpbCase{"FlagHasNoValue", {"isc_dpb_utf8_filename"}, bytes({isc_dpb_utf8_filename, 0})}),
    [](const testing::TestParamInfo<DpbCase> &info) { return std::string(info.param.name); });
// clang-format on

TEST(AttachmentParametersErrors, UnknownNameIsNamedButNoValueIsShown)
{
    try {
        // The name lacks an s and so matches no parameter. The message must give the name, so that
        // the entry can be found, but the value may still be a real password.
        db::buildAttachmentParameters({"user_name=SYSDBA", "pasword=Secret123"});
        FAIL() << "no error";
    } catch (const db::DatabaseError &error) {
        EXPECT_TRUE(error.message().contains("pasword")) << error.what();
        EXPECT_FALSE(error.message().contains("Secret123")) << error.what();
    }
}

TEST(AttachmentParametersErrors, TooLongValueFailsWithoutShowingIt)
{
    const QString longPassword(300, u'x');
    try {
        db::buildAttachmentParameters({"password=" + longPassword});
        FAIL() << "no error";
    } catch (const db::DatabaseError &error) {
        EXPECT_TRUE(error.message().contains("password")) << error.what();
        // Four x in a row would also turn up if the message quoted just a shortened part of the
        // value.
        EXPECT_FALSE(error.message().contains("xxxx")) << error.what();
    }
}

// The limit of 255 is one of UTF-8 bytes: 127 "å" fit, 128 do not.
TEST(AttachmentParametersErrors, LengthLimitCountsUtf8Bytes)
{
    const QString fits(127, u'å');
    EXPECT_EQ(db::buildAttachmentParameters({"password=" + fits}),
              bytes({isc_dpb_version1, isc_dpb_password, 254}) + fits.toUtf8());
    try {
        // One more letter makes 256 bytes. Cut to the single length byte that would read 0, and
        // the value's own bytes would then be taken for further parameters.
        db::buildAttachmentParameters({"password=" + fits + u'å'});
        FAIL() << "no error";
    } catch (const db::DatabaseError &error) {
        EXPECT_TRUE(error.message().contains("longer than 255 bytes")) << error.what();
        EXPECT_FALSE(error.message().contains(u'å')) << error.what();
    }
}

// A client older than Firebird 3 takes the block's texts as the system's
// bytes (no isc_dpb_utf8_filename): on Windows the ANSI code page, elsewhere
// the settings file's encoding. Numbers and flags stay as they are.
TEST(AttachmentParameters, OlderClientsGetTheSystemsBytes)
{
    const QStringList entries{QStringLiteral("user_name=SYSDBA"), QStringLiteral("password=lösen-ÅÄÖ€"),
                              QStringLiteral("isc_dpb_lc_ctype=iso8859_1"), QStringLiteral("sql_role_name="),
                              QStringLiteral("connect_timeout=15")};
    const auto block = [](const QByteArray &password) {
        return bytes({isc_dpb_version1}) + text(isc_dpb_user_name, "SYSDBA") + text(isc_dpb_password, password) +
               text(isc_dpb_lc_ctype, "iso8859_1") + text(isc_dpb_sql_role_name, "") +
               bytes({isc_dpb_connect_timeout, 4, 15, 0, 0, 0});
    };
    const QByteArray utf8 = "l\xc3\xb6sen-\xc3\x85\xc3\x84\xc3\x96\xe2\x82\xac";
    const QByteArray windows1252 = "l\xf6sen-\xc5\xc4\xd6\x80";
#if defined(_WIN32)
    // Whatever the settings file's encoding: the suite's programs send the ANSI code page.
    const QByteArray fromUtf8File = platform::toAnsiCodePage(QStringLiteral("lösen-ÅÄÖ€"));
    const QByteArray fromWindows1252File = fromUtf8File;
#else
    const QByteArray fromUtf8File = utf8;
    const QByteArray fromWindows1252File = windows1252;
#endif
    const struct {
        const char *name;
        db::TextEncoder encode;
        QByteArray password;
    } rows[] = {
        {"Firebird 3 and later: UTF-8", &db::utf8Text, utf8},
        {"older, settings in UTF-8", platform::olderClientTextEncoder(platform::TextEncoding::Utf8), fromUtf8File},
        {"older, settings in Windows-1252", platform::olderClientTextEncoder(platform::TextEncoding::Windows1252),
         fromWindows1252File},
    };
    for (const auto &row : rows)
        EXPECT_EQ(db::buildAttachmentParameters(entries, row.encode), block(row.password)) << row.name;
}

// The limit counts the bytes the client gets: 200 "å" are too long in UTF-8,
// not in Windows-1252.
TEST(AttachmentParametersErrors, LengthLimitCountsTheEncodedBytes)
{
    const QString password(200, u'å');
    const db::TextEncoder windows1252 = [](const QString &value) { return platform::toWindows1252(value); };
    EXPECT_EQ(db::buildAttachmentParameters({"password=" + password}, windows1252),
              bytes({isc_dpb_version1, isc_dpb_password, 200}) + QByteArray(200, '\xe5'));
    EXPECT_THROW(db::buildAttachmentParameters({"password=" + password}), db::DatabaseError);
}

TEST(AttachmentParametersErrors, NumberParameterNeedsANumber)
{
    // Text that is no number is refused, not sent as 0.
    EXPECT_THROW(db::buildAttachmentParameters({"num_buffers=many"}), db::DatabaseError);
}

TEST(TransactionParameters, WordsWithOrWithoutPrefix)
{
    // Transaction words carry no length or value: one byte each after the version, in the order
    // given.
    EXPECT_EQ(db::buildTransactionParameters({"write", "isc_tpb_nowait", "read_committed", "rec_version"}),
              bytes({isc_tpb_version3, isc_tpb_write, isc_tpb_nowait, isc_tpb_read_committed, isc_tpb_rec_version}));
    // Case, surrounding blanks and empty entries are treated as in the attachment block.
    EXPECT_EQ(db::buildTransactionParameters({"READ", " concurrency ", ""}),
              bytes({isc_tpb_version3, isc_tpb_read, isc_tpb_concurrency}));
    // A word must match in full; the beginning of "write" is not enough.
    EXPECT_THROW(db::buildTransactionParameters({"writ"}), db::DatabaseError);
}

}  // namespace
