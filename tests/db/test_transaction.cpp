#include "db/Database.h"
#include "db/Error.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "db/TransactionBlock.h"
#include "tests/db/connection_helpers.h"
#include "tests/db/statement_fixture.h"
#include "tests/support/TempDatabase.h"

#include <gtest/gtest.h>

#include <ibase.h>

#include <functional>

using testsupport::TempDatabase;

namespace {

const QStringList oldReadingWords{"read_committed", "rec_version", "nowait", "read"};
const QStringList newWritingWords{"read_committed", "no_rec_version", "nowait"};

using dbtest::errorOf;

} // namespace

TEST(TransactionBlock, KnownWordsInListOrderOthersSkipped)
{
    auto block = [](std::initializer_list<char> codes) {
        QByteArray bytes(1, isc_tpb_version3);
        for (char code : codes)
            bytes.append(code);
        return bytes;
    };
    EXPECT_EQ(db::buildTransactionBlock(oldReadingWords),
              block({isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_nowait, isc_tpb_read}));
    EXPECT_EQ(db::buildTransactionBlock(newWritingWords),
              block({isc_tpb_read_committed, isc_tpb_no_rec_version, isc_tpb_nowait}));
    EXPECT_EQ(db::buildTransactionBlock({"Concurrency", "isc_tpb_WAIT", "no_such_word", "write",
                                         "lock_timeout=5"}),
              block({isc_tpb_concurrency, isc_tpb_wait, isc_tpb_write}));
    EXPECT_EQ(db::buildTransactionBlock({}), block({}));
}

TEST(Transaction, StateErrorTexts)
{
    TempDatabase file;
    db::Database database;
    db::Transaction transaction(database, newWritingWords, db::DefaultAction::Rollback);
    EXPECT_EQ(errorOf([&] { transaction.StartTransaction(); }),
              "Cannot perform operation -- DB is not open");
    dbtest::connectTo(database, file);
    EXPECT_EQ(errorOf([&] { transaction.Commit(); }), "Transaction is not active");
    EXPECT_EQ(errorOf([&] { transaction.Rollback(); }), "Transaction is not active");
    transaction.StartTransaction();
    EXPECT_EQ(errorOf([&] { transaction.StartTransaction(); }), "Transaction is active");
    EXPECT_TRUE(transaction.Active());
}

TEST(Transaction, CommitKeepsAndRollbackUndoes)
{
    TempDatabase file("CREATE TABLE T (ID INTEGER);");
    db::Database database;
    dbtest::connectTo(database, file);
    db::Transaction writing(database, newWritingWords, db::DefaultAction::Rollback);
    writing.StartTransaction();
    dbtest::executeImmediate(writing, "INSERT INTO T VALUES (1)");
    writing.Commit();
    EXPECT_FALSE(writing.Active());
    writing.StartTransaction();
    dbtest::executeImmediate(writing, "INSERT INTO T VALUES (2)");
    writing.Rollback();
    EXPECT_FALSE(writing.Active());
    EXPECT_EQ(dbtest::committedInteger(file, "SELECT COUNT(*) FROM T WHERE ID = 1"), 1);
    EXPECT_EQ(dbtest::committedInteger(file, "SELECT COUNT(*) FROM T WHERE ID = 2"), 0);
}

TEST(Transaction, SetActiveStartsUnlessActiveAndRollsBack)
{
    TempDatabase file("CREATE TABLE T (ID INTEGER);");
    db::Database database;
    dbtest::connectTo(database, file);
    db::Transaction writing(database, newWritingWords, db::DefaultAction::Commit);
    writing.setActive(true);
    dbtest::executeImmediate(writing, "INSERT INTO T VALUES (1)");
    writing.setActive(true); // already active: the same transaction goes on
    EXPECT_EQ(dbtest::selectInteger(writing, "SELECT COUNT(*) FROM T"), 1);
    writing.setActive(false);
    EXPECT_FALSE(writing.Active());
    EXPECT_NO_THROW(writing.setActive(false));
    EXPECT_EQ(dbtest::committedInteger(file, "SELECT COUNT(*) FROM T"), 0);
}

TEST(Transaction, ReadWordMakesTheTransactionReadOnly)
{
    TempDatabase file("CREATE TABLE T (ID INTEGER);");
    db::Database database;
    dbtest::connectTo(database, file);
    db::Transaction reading(database, oldReadingWords, db::DefaultAction::Commit);
    reading.StartTransaction();
    const QString message = errorOf([&] { dbtest::executeImmediate(reading, "INSERT INTO T VALUES (1)"); });
    EXPECT_TRUE(message.contains("read-only transaction")) << message.toStdString();
}

TEST(Transaction, FailedCommitRaisesAndLeavesTheTransactionActive)
{
    TempDatabase file(dbtest::commitRefusingScript);
    db::Database database;
    dbtest::connectTo(database, file);
    db::Transaction writing(database, newWritingWords, db::DefaultAction::Rollback);
    writing.StartTransaction();
    dbtest::executeImmediate(writing, "INSERT INTO T VALUES (1)");
    dbtest::executeImmediate(writing, "INSERT INTO T VALUES (-1)");
    const QString message = errorOf([&] { writing.Commit(); });
    EXPECT_TRUE(message.contains("commit refused")) << message.toStdString();
    ASSERT_TRUE(writing.Active());
    // Still the same transaction: its rows are there and it can commit once
    // the offending row is gone.
    EXPECT_EQ(dbtest::selectInteger(writing, "SELECT COUNT(*) FROM T"), 2);
    dbtest::executeImmediate(writing, "DELETE FROM T WHERE ID < 0");
    writing.Commit();
    EXPECT_FALSE(writing.Active());
    EXPECT_EQ(dbtest::committedInteger(file, "SELECT COUNT(*) FROM T WHERE ID = 1"), 1);
}

TEST(Transaction, LockConflictUnderNowaitFailsAtOnce)
{
    TempDatabase file("CREATE TABLE T (ID INTEGER, N INTEGER);\nINSERT INTO T VALUES (1, 0);");
    db::Database first;
    db::Database second;
    dbtest::connectTo(first, file);
    dbtest::connectTo(second, file);
    db::Transaction holding(first, newWritingWords, db::DefaultAction::Rollback);
    db::Transaction blocked(second, newWritingWords, db::DefaultAction::Rollback);
    holding.StartTransaction();
    blocked.StartTransaction();
    dbtest::executeImmediate(holding, "UPDATE T SET N = 1 WHERE ID = 1");
    // With "wait" this call would block until the first transaction ends.
    const QString message = errorOf([&] { dbtest::executeImmediate(blocked, "UPDATE T SET N = 2 WHERE ID = 1"); });
    EXPECT_TRUE(message.contains("concurrent")) << message.toStdString();
    EXPECT_TRUE(blocked.Active());
}

TEST(Transaction, DestructorEndsByTheDefaultAction)
{
    TempDatabase file("CREATE TABLE T (ID INTEGER);");
    db::Database database;
    dbtest::connectTo(database, file);
    {
        db::Transaction committing(database, newWritingWords, db::DefaultAction::Commit);
        db::Transaction rollingBack(database, newWritingWords, db::DefaultAction::Rollback);
        committing.StartTransaction();
        rollingBack.StartTransaction();
        dbtest::executeImmediate(committing, "INSERT INTO T VALUES (1)");
        dbtest::executeImmediate(rollingBack, "INSERT INTO T VALUES (2)");
    }
    EXPECT_EQ(dbtest::committedInteger(file, "SELECT COUNT(*) FROM T WHERE ID = 1"), 1);
    EXPECT_EQ(dbtest::committedInteger(file, "SELECT COUNT(*) FROM T WHERE ID = 2"), 0);
    // A transaction gone does not stay behind in its connection.
    EXPECT_NO_THROW(database.Close());
}

TEST(Transaction, CommitAndRollbackCloseTheOpenResultsFirst)
{
    TempDatabase file("CREATE TABLE T (ID INTEGER);\nINSERT INTO T VALUES (1);");
    db::Database database;
    db::Transaction reading(database, oldReadingWords, db::DefaultAction::Commit);
    db::Query query(database, reading);
    query.SQL().Add("SELECT ID FROM T");
    dbtest::connectTo(database, file);
    for (const bool commit : {true, false}) {
        reading.StartTransaction();
        query.Open();
        ASSERT_TRUE(query.Active());
        if (commit)
            reading.Commit();
        else
            reading.Rollback();
        EXPECT_FALSE(query.Active()) << (commit ? "Commit" : "Rollback");
        EXPECT_FALSE(reading.Active());
    }
}
