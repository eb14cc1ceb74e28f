#include "db/TransactionBlock.h"
#include "tests/db/statement_fixture.h"

#include <gtest/gtest.h>

#include <ibase.h>

// A word the block cannot carry cannot be written at all: the words are an
// enum, so that guarantee is the compiler's and has no runtime test here.
TEST(TransactionBlock, EveryWordInListOrder)
{
    using W = db::TransactionWord;
    auto block = [](std::initializer_list<char> codes) {
        QByteArray bytes(1, isc_tpb_version3);
        for (char code : codes)
            bytes.append(code);
        return bytes;
    };
    EXPECT_EQ(db::buildTransactionBlock(trOldReadingParams),
        block({ isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_nowait, isc_tpb_read }));
    EXPECT_EQ(db::buildTransactionBlock(trNewWritingParams),
        block({ isc_tpb_read_committed, isc_tpb_no_rec_version, isc_tpb_nowait }));
    EXPECT_EQ(db::buildTransactionBlock({ W::Write, W::Wait, W::Consistency, W::Concurrency,
                  W::NoRecVersion, W::RecVersion, W::ReadCommitted, W::NoWait, W::Read }),
        block({ isc_tpb_write, isc_tpb_wait, isc_tpb_consistency, isc_tpb_concurrency,
            isc_tpb_no_rec_version, isc_tpb_rec_version, isc_tpb_read_committed, isc_tpb_nowait,
            isc_tpb_read }));
    EXPECT_EQ(db::buildTransactionBlock({}), block({}));
}
