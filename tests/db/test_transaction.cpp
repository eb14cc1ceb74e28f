/*
 * Runs db::Transaction through its life on temporary databases: start, commit, rollback, setActive
 * and the end in the destructor. A test changes rows inside the transaction and then, where it
 * matters what was kept, counts them through testsupport::readRows on the database file rather
 * than through the transaction under test. A transaction that comes with OpenDatabase is already
 * started; one built in the test itself must be started before the first statement. After either
 * end it can be started again, and the same object serves for the next round.
 */
#include "db/Database.h"
#include "db/Error.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "tests/db/connection_helpers.h"
#include "tests/db/statement_fixture.h"
#include "tests/support/Rows.h"
#include "tests/support/TempDatabase.h"

#include <gtest/gtest.h>

using dbtest::ConnectedDatabase;
using dbtest::errorOf;
using dbtest::OpenDatabase;
using testsupport::TempDatabase;

TEST(Transaction, StateErrorTexts)
{
    TempDatabase file;
    db::Database database;
    db::Transaction transaction(database, trNewWritingParams, db::DefaultAction::Rollback);
    // The transaction was built over a connection that is not open yet. Only the start needs the
    // connection, so the error comes here and the same object works once connectTo has run.
    EXPECT_EQ(errorOf([&] { transaction.StartTransaction(); }),
        "Cannot perform operation -- DB is not open");
    dbtest::connectTo(database, file);
    EXPECT_EQ(errorOf([&] { transaction.Commit(); }), "Transaction is not active");
    EXPECT_EQ(errorOf([&] { transaction.Rollback(); }), "Transaction is not active");
    transaction.StartTransaction();
    // The refused second start must leave the first one running, which the next check confirms.
    EXPECT_EQ(errorOf([&] { transaction.StartTransaction(); }), "Transaction is active");
    EXPECT_TRUE(transaction.Active());
}

TEST(Transaction, CommitKeepsAndRollbackUndoes)
{
    OpenDatabase db(
        "CREATE TABLE T (ID INTEGER);", trNewWritingParams, db::DefaultAction::Rollback);
    db::Transaction& writing = db.transaction;
    dbtest::executeImmediate(writing, "INSERT INTO T VALUES (1)");
    writing.Commit();
    EXPECT_FALSE(writing.Active());
    writing.StartTransaction();
    dbtest::executeImmediate(writing, "INSERT INTO T VALUES (2)");
    writing.Rollback();
    EXPECT_FALSE(writing.Active());
    // The rows are counted by ID, so a lost commit and a failed rollback show up as separate
    // failures.
    EXPECT_EQ(
        testsupport::readRows(db.file, "SELECT COUNT(*) FROM T WHERE ID = 1").single().bigInt(), 1);
    EXPECT_EQ(
        testsupport::readRows(db.file, "SELECT COUNT(*) FROM T WHERE ID = 2").single().bigInt(), 0);
}

TEST(Transaction, SetActiveStartsUnlessActiveAndRollsBack)
{
    ConnectedDatabase db("CREATE TABLE T (ID INTEGER);");
    // The default action is Commit on purpose: setActive(false) has to roll back all the same, and
    // the final count of 0 would be 1 if it followed the default.
    db::Transaction writing(db.database, trNewWritingParams, db::DefaultAction::Commit);
    writing.setActive(true);
    dbtest::executeImmediate(writing, "INSERT INTO T VALUES (1)");
    writing.setActive(true); // already active: the same transaction goes on
    // A restart by rollback would give 0 here; a restart by commit would leave the row for the
    // last count to find.
    EXPECT_EQ(dbtest::selectInteger(writing, "SELECT COUNT(*) FROM T"), 1);
    writing.setActive(false);
    EXPECT_FALSE(writing.Active());
    // Unlike Rollback(), which raises on an inactive transaction, switching off twice is no error.
    EXPECT_NO_THROW(writing.setActive(false));
    EXPECT_EQ(testsupport::readRows(db.file, "SELECT COUNT(*) FROM T").single().bigInt(), 0);
}

TEST(Transaction, ReadWordMakesTheTransactionReadOnly)
{
    OpenDatabase db("CREATE TABLE T (ID INTEGER);", trOldReadingParams, db::DefaultAction::Commit);
    const QString message
        = errorOf([&] { dbtest::executeImmediate(db.transaction, "INSERT INTO T VALUES (1)"); });
    EXPECT_TRUE(message.contains("read-only transaction")) << message.toStdString();
}

TEST(Transaction, FailedCommitRaisesAndLeavesTheTransactionActive)
{
    // Under this script the row -1 is accepted when inserted and refused only at commit, so the
    // failure arises in Commit() itself.
    OpenDatabase db(dbtest::commitRefusingScript, trNewWritingParams, db::DefaultAction::Rollback);
    db::Transaction& writing = db.transaction;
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
    EXPECT_EQ(
        testsupport::readRows(db.file, "SELECT COUNT(*) FROM T WHERE ID = 1").single().bigInt(), 1);
}

TEST(Transaction, LockConflictUnderNowaitFailsAtOnce)
{
    OpenDatabase db("CREATE TABLE T (ID INTEGER, N INTEGER);\nINSERT INTO T VALUES (1, 0);");
    db::Transaction& holding = db.transaction;
    db::Database second;
    dbtest::connectTo(second, db.file);
    // The conflict needs two transactions, here on two connections to one file. The update below
    // is left uncommitted, so the row stays held while the second transaction tries to change it.
    db::Transaction blocked(second, trNewWritingParams, db::DefaultAction::Rollback);
    blocked.StartTransaction();
    dbtest::executeImmediate(holding, "UPDATE T SET N = 1 WHERE ID = 1");
    // With "wait" this call would block until the first transaction ends.
    const QString message
        = errorOf([&] { dbtest::executeImmediate(blocked, "UPDATE T SET N = 2 WHERE ID = 1"); });
    EXPECT_TRUE(message.contains("concurrent")) << message.toStdString();
    // A failed statement does not end its transaction.
    EXPECT_TRUE(blocked.Active());
}

TEST(Transaction, DestructorEndsByTheDefaultAction)
{
    ConnectedDatabase db("CREATE TABLE T (ID INTEGER);");
    db::Database& database = db.database;
    {
        // Both live in one connection and differ only in their default action. Neither is ended by
        // hand: the closing brace destroys them, and they insert different rows so that each
        // outcome can be counted.
        db::Transaction committing(database, trNewWritingParams, db::DefaultAction::Commit);
        db::Transaction rollingBack(database, trNewWritingParams, db::DefaultAction::Rollback);
        committing.StartTransaction();
        rollingBack.StartTransaction();
        dbtest::executeImmediate(committing, "INSERT INTO T VALUES (1)");
        dbtest::executeImmediate(rollingBack, "INSERT INTO T VALUES (2)");
    }
    EXPECT_EQ(
        testsupport::readRows(db.file, "SELECT COUNT(*) FROM T WHERE ID = 1").single().bigInt(), 1);
    EXPECT_EQ(
        testsupport::readRows(db.file, "SELECT COUNT(*) FROM T WHERE ID = 2").single().bigInt(), 0);
    // A transaction gone does not stay behind in its connection.
    EXPECT_NO_THROW(database.Close());
}

TEST(Transaction, CommitAndRollbackCloseTheOpenResultsFirst)
{
    TempDatabase file("CREATE TABLE T (ID INTEGER);\nINSERT INTO T VALUES (1);");
    db::Database database;
    db::Transaction reading(database, trOldReadingParams, db::DefaultAction::Commit);
    db::Query query(database, reading, "qryTest");
    query.SQL().Add("SELECT ID FROM T");
    dbtest::connectTo(database, file);
    // The second pass also shows that the query opens again after the end of a transaction has
    // closed it.
    for (const bool commit : { true, false }) {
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
