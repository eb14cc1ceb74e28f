#include "db/AttachBlock.h"
#include "tests/db/statement_fixture.h"

#include <gtest/gtest.h>

#include <ibase.h>

#include <vector>

using dbtest::errorOf;

namespace {

QByteArray blockOf(const std::vector<QByteArray>& lines)
{
    const db::SecretBytes block = db::buildAttachBlock(lines);
    return QByteArray(block.data(), static_cast<qsizetype>(block.size()));
}

QString attachBlockError(const std::vector<QByteArray>& lines)
{
    return errorOf([&] { db::buildAttachBlock(lines); });
}

} // namespace

TEST(AttachBlock, ItemsFollowTheLinesInOrder)
{
    const QByteArray expected = QByteArray(1, isc_dpb_version1)
        + char(isc_dpb_user_name) + '\x06' + "SYSDBA"
        + char(isc_dpb_lc_ctype) + '\x07' + "WIN1251"
        + char(isc_dpb_password) + '\x03' + "a=b"
        + char(isc_dpb_sql_role_name) + '\x00'
        + char(isc_dpb_password) + '\x02' + "pw";
    EXPECT_EQ(blockOf({"user_name=SYSDBA", "LC_CTYPE=WIN1251", "password=a=b", "isc_dpb_SQL_Role_Name=",
                       "password=pw"}),
              expected);
}

TEST(AttachBlock, NumberItemsTakeFourBytesLeastSignificantFirst)
{
    const QByteArray expected = QByteArray(1, isc_dpb_version1) + char(isc_dpb_num_buffers)
        + QByteArray("\x04\x02\x01\x00\x00", 5);
    EXPECT_EQ(blockOf({"num_buffers=258"}), expected);
    EXPECT_EQ(attachBlockError({"num_buffers=many"}), "DPB item num_buffers needs a whole number");
}

TEST(AttachBlock, UnknownNameFailsWithTheNameAndNotTheValue)
{
    struct Case {
        QByteArray line;
        QString message;
    };
    const std::vector<Case> cases{
        {"rolle=Secret-77", "DPB Constant (rolle) is unknown"},
        {"ISC_DPB_Passwort=Secret-77", "DPB Constant (passwort) is unknown"},
        {"Secret-77", "DPB Constant (secret-77) is unknown"}, // no "=": the whole line is the name
        {"=Secret-77", "DPB Constant () is unknown"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(attachBlockError({"user_name=SYSDBA", c.line}), c.message) << c.line.constData();
}

TEST(AttachBlock, ValueLongerThan255BytesFailsWithoutTheValue)
{
    const QByteArray longest = "password=" + QByteArray(255, 'x');
    EXPECT_EQ(blockOf({longest}).size(), 1 + 2 + 255);
    const QString message = attachBlockError({"password=" + QByteArray(256, 'x')});
    EXPECT_EQ(message, "DPB item password is too long: 256 bytes, at most 255");
}
