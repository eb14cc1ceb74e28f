#include "db/ClientShutdown.h"
#include "db/Database.h"
#include "db/Transaction.h"
#include "tests/db/connection_helpers.h"

#include <gtest/gtest.h>

#include <ibase.h>

#include <atomic>

namespace {

std::atomic<int> signalCalls { 0 };

// The library asked to shut down because of a signal: the refusal keeps the
// connection usable for a rollback, and the program hears of it.
TEST(ClientShutdown, ASignalShutdownIsRefusedAndReported)
{
    testsupport::TempDatabase file;
    db::Database database;
    dbtest::connectTo(database, file);
    db::refuseClientShutdownOnSignal([] { ++signalCalls; });

    EXPECT_NE(fb_shutdown(0, fb_shutrsn_signal), 0); // refused
    EXPECT_EQ(signalCalls, 1);

    EXPECT_TRUE(database.Connected());
    db::Transaction transaction(
        database, { db::TransactionWord::Read }, db::DefaultAction::Rollback);
    transaction.StartTransaction();
    EXPECT_EQ(dbtest::selectInteger(transaction, QStringLiteral("SELECT 7 FROM RDB$DATABASE")), 7);
}

} // namespace
