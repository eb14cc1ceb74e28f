#include "db/TransactionBlock.h"
#include "tests/db/statement_fixture.h"

#include <gtest/gtest.h>

#include <ibase.h>

TEST(TransactionBlock, KnownWordsInListOrderOthersSkipped)
{
    auto block = [](std::initializer_list<char> codes) {
        QByteArray bytes(1, isc_tpb_version3);
        for (char code : codes)
            bytes.append(code);
        return bytes;
    };
    EXPECT_EQ(db::buildTransactionBlock(trOldReadingParams),
              block({isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_nowait, isc_tpb_read}));
    EXPECT_EQ(db::buildTransactionBlock(trNewWritingParams),
              block({isc_tpb_read_committed, isc_tpb_no_rec_version, isc_tpb_nowait}));
    EXPECT_EQ(db::buildTransactionBlock({"Concurrency", "isc_tpb_WAIT", "no_such_word", "write",
                                         "lock_timeout=5"}),
              block({isc_tpb_concurrency, isc_tpb_wait, isc_tpb_write}));
    EXPECT_EQ(db::buildTransactionBlock({}), block({}));
}
