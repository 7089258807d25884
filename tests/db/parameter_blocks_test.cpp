#include "db/database_error.h"
#include "db/parameter_blocks.h"
#include "platform/os.h"

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

#include <ibase.h>

namespace {

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

QByteArray text(int code, const QByteArray &value)
{
    return bytes({code, int(value.size())}) + value;
}

struct DpbCase {
    const char *name;
    QStringList entries;
    QByteArray expected;  // without the leading version byte
};

// Named in test listings by the case's name.
void PrintTo(const DpbCase &c, std::ostream *out) { *out << c.name; }

class AttachmentParameters : public testing::TestWithParam<DpbCase> {};

TEST_P(AttachmentParameters, BuildsTheBlock)
{
    const DpbCase &c = GetParam();
    EXPECT_EQ(db::buildAttachmentParameters(c.entries), bytes({isc_dpb_version1}) + c.expected);
}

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
        // "å": UTF-8 on Linux, the ANSI code page's one byte on Windows.
        DpbCase{"NonAsciiValueInClientEncoding", {"password=\xc3\xa5"},
                text(isc_dpb_password, platform::toClientEncoding(QString::fromUtf8("\xc3\xa5")))},
        DpbCase{"NumberFourBytesLittleEndian", {"num_buffers=258"},
                bytes({isc_dpb_num_buffers, 4, 2, 1, 0, 0})},
        DpbCase{"FlagHasNoValue", {"isc_dpb_utf8_filename"}, bytes({isc_dpb_utf8_filename, 0})}),
    [](const testing::TestParamInfo<DpbCase> &info) { return std::string(info.param.name); });

TEST(AttachmentParametersErrors, UnknownNameIsNamedButNoValueIsShown)
{
    try {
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
        EXPECT_FALSE(error.message().contains("xxxx")) << error.what();
    }
}

TEST(AttachmentParametersErrors, NumberParameterNeedsANumber)
{
    EXPECT_THROW(db::buildAttachmentParameters({"num_buffers=many"}), db::DatabaseError);
}

TEST(TransactionParameters, WordsWithOrWithoutPrefix)
{
    EXPECT_EQ(db::buildTransactionParameters({"write", "isc_tpb_nowait", "read_committed", "rec_version"}),
              bytes({isc_tpb_version3, isc_tpb_write, isc_tpb_nowait, isc_tpb_read_committed, isc_tpb_rec_version}));
    EXPECT_EQ(db::buildTransactionParameters({"READ", " concurrency ", ""}),
              bytes({isc_tpb_version3, isc_tpb_read, isc_tpb_concurrency}));
    EXPECT_THROW(db::buildTransactionParameters({"writ"}), db::DatabaseError);
}

}  // namespace
