/*
 * Checks the byte layout of the attach parameter block: a version byte, then for each item a tag
 * byte, a length byte and the value. Two helpers let the tests write items as plain literals and
 * compare the secret buffer as a QByteArray.
 */
#include "db/AttachBlock.h"
#include "tests/db/statement_fixture.h"

#include <gtest/gtest.h>

#include <ibase.h>

#include <vector>

// An item the block does not know cannot be written at all: the items are an
// enum, so that guarantee is the compiler's and has no runtime test here.

using db::ConnectItem;
using dbtest::errorOf;

namespace {

db::AttachItem item(ConnectItem kind, QByteArrayView value)
{
    return { kind, db::SecretBytes(value.begin(), value.end()) };
}

QByteArray blockOf(const std::vector<db::AttachItem>& items)
{
    const db::SecretBytes block = db::buildAttachBlock(items);
    return QByteArray(block.data(), static_cast<qsizetype>(block.size()));
}

} // namespace

TEST(AttachBlock, ItemsFollowTheListInOrder)
{
    // The password comes twice and both stay; an empty role still gets its tag and a zero length.
    // The explicit length of 3 carries the last value past its NUL.
    const QByteArray expected = QByteArray(1, isc_dpb_version1) + char(isc_dpb_user_name) + '\x06'
        + "SYSDBA" + char(isc_dpb_lc_ctype) + '\x07' + "WIN1251" + char(isc_dpb_password) + '\x03'
        + "a=b" + char(isc_dpb_sql_role_name) + '\x00' + char(isc_dpb_password) + '\x03'
        + QByteArray("p\0w", 3);
    EXPECT_EQ(
        blockOf({ item(ConnectItem::UserName, "SYSDBA"), item(ConnectItem::CharacterSet, "WIN1251"),
            item(ConnectItem::Password, "a=b"), item(ConnectItem::Role, ""),
            item(ConnectItem::Password, QByteArrayView("p\0w", 3)) }),
        expected);
}

TEST(AttachBlock, ValueLongerThan255BytesFailsWithoutTheValue)
{
    // One version byte, two for tag and length, and 255 value bytes make 258; 255 is the most a
    // one-byte length can state.
    EXPECT_EQ(blockOf({ item(ConnectItem::Password, QByteArray(255, 'x')) }).size(), 1 + 2 + 255);
    const QString message = errorOf(
        [] { db::buildAttachBlock({ item(ConnectItem::Password, QByteArray(256, 'x')) }); });
    EXPECT_EQ(message, "DPB item password is too long: 256 bytes, at most 255");
}
