/*
 * Exercises a connection's life against real temporary databases: attaching, being refused,
 * changes while open, closing with transactions and queries under way, and connecting again. Tests
 * set up a db::Database, open it through connectTo or setConnected, then check its state and
 * errors. What a close did to the data is read back through the file once the connection has
 * ended. The file object is declared before the database that opens it, so the connection goes
 * first at destruction.
 */
#include "db/Database.h"
#include "db/Error.h"
#include "db/client/Status.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "tests/db/connection_helpers.h"
#include "tests/db/statement_fixture.h"
#include "tests/support/CaseName.h"
#include "tests/support/Rows.h"
#include "tests/support/TempDatabase.h"

#include <gtest/gtest.h>

#include <ibase.h>

#include <ostream>
#include <vector>

using dbtest::errorOf;
using testsupport::TempDatabase;

namespace {

// Marks the database as dialect 1, through an attach item the connection
// does not offer.
void setDatabaseDialect1(const TempDatabase& file)
{
    const QByteArray name = file.connectionName().toLocal8Bit();
    const QByteArray password = testsupport::sysdbaPassword().toUtf8();
    // The block is put together by hand as a version byte, then tag, length and value for each
    // item; the 6 is the length of SYSDBA.
    QByteArray block(1, isc_dpb_version1);
    block += char(isc_dpb_user_name) + QByteArray(1, 6) + "SYSDBA";
    // One byte holds the length, so this works for a password of up to 255 bytes.
    block += char(isc_dpb_password) + QByteArray(1, char(password.size())) + password;
    // The first 1 is the length of the value, the second is the dialect itself.
    block += char(isc_dpb_set_db_sql_dialect) + QByteArray(1, 1) + QByteArray(1, 1);
    ISC_STATUS_ARRAY status {};
    isc_db_handle handle = 0;
    isc_attach_database(status, static_cast<short>(name.size()), name.constData(), &handle,
        static_cast<short>(block.size()), block.constData());
    db::check(status);
    // Detaching here means the test's own attachment comes later and reads the new dialect.
    isc_detach_database(status, &handle);
    db::check(status);
}

} // namespace

TEST(Connection, AttachesWithDialect3AndPresetParams)
{
    TempDatabase file;
    db::Database database;
    // A fatal check, because the next one reads element 0.
    ASSERT_EQ(database.Params().Count(), 1); // the user is the owner's to name
    EXPECT_EQ(
        database.Params()[0], (db::ConnectParam { db::ConnectItem::CharacterSet, "WIN1251" }));
    dbtest::connectTo(database, file);
    EXPECT_TRUE(database.Connected());
    EXPECT_EQ(database.SQLDialect(), 3);
    db::Transaction transaction(database, { db::TransactionWord::Read }, db::DefaultAction::Commit);
    transaction.StartTransaction();
    // Asking the server shows that the preset character set reached the attachment, not just the
    // parameter list.
    EXPECT_EQ(dbtest::selectInteger(transaction,
                  "SELECT MON$CHARACTER_SET_ID FROM MON$ATTACHMENTS "
                  "WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION"),
        52); // WIN1251
    // The transaction is still started here, so the close has to end it.
    database.setConnected(false);
    EXPECT_FALSE(database.Connected());
    EXPECT_FALSE(transaction.Active());
}

TEST(Connection, TakesTheLowerDialectOfTheDatabase)
{
    TempDatabase file;
    // The file must be marked before the connection under test attaches. An ordinary file gives 3,
    // this one gives 1.
    setDatabaseDialect1(file);
    db::Database database;
    dbtest::connectTo(database, file);
    EXPECT_EQ(database.SQLDialect(), 1);
}

TEST(Connection, RetryWithAnotherPasswordLineConnects)
{
    TempDatabase file;
    db::Database database;
    database.setDatabaseName(file.connectionName());
    database.Params().Add(db::ConnectItem::UserName, "SYSDBA");
    database.Params().Add(db::ConnectItem::Password, "Wrong-Secret-41");
    EXPECT_THROW(database.setConnected(true), db::Error);
    // The wrong password stays in the list ahead of this one, so a successful connect shows that
    // the later line takes effect.
    database.Params().Add(db::ConnectItem::Password, testsupport::sysdbaPassword());
    database.setConnected(true);
    EXPECT_TRUE(database.Connected());
    // The preset character set, the user and two passwords make 4.
    EXPECT_EQ(database.Params().Count(), 4); // items are only ever appended
}

TEST(Connection, NameAndParamsCannotChangeWhileOpen)
{
    TempDatabase file;
    db::Database database;
    dbtest::connectTo(database, file);
    const QString busy = "Cannot perform operation -- DB is currently open";
    // Both changes are refused with the same text and must leave no trace: the count stays at 3,
    // the preset item plus the two that connectTo added, and the name is still the file's.
    EXPECT_EQ(errorOf([&] { database.Params().Add(db::ConnectItem::Password, "other"); }), busy);
    EXPECT_EQ(errorOf([&] { database.setDatabaseName("localhost:/elsewhere.fdb"); }), busy);
    EXPECT_EQ(database.Params().Count(), 3);
    EXPECT_EQ(database.DatabaseName(), file.connectionName());
    // Once closed, the list accepts a new item again, here even one with an empty value.
    database.Close();
    database.Params().Add(db::ConnectItem::Role, "");
    EXPECT_EQ(database.Params().Count(), 4);
}

// One attach that must fail, described by how it departs from a good one: an empty suffix keeps
// the real name, and null fields keep the defaults.
struct RefusedAttach {
    const char* name;
    const char* nameSuffix;   // appended to the real database's name
    const char* characterSet; // a character set item added before the password, or null
    const char* password;     // null: the real one
    const char* expectedPart;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the
// struct's bytes.
void PrintTo(const RefusedAttach& refused, std::ostream* out)
{
    *out << refused.name;
}

class ConnectionRefused : public ::testing::TestWithParam<RefusedAttach> { };

TEST_P(ConnectionRefused, StaysClosedAndKeepsThePasswordOutOfTheMessage)
{
    const RefusedAttach& c = GetParam();
    TempDatabase file;
    // Kept in a variable because the error message is searched for it afterwards, also when it is
    // the real password.
    const QString password = c.password ? QString(c.password) : testsupport::sysdbaPassword();
    db::Database database;
    database.setDatabaseName(file.connectionName() + c.nameSuffix);
    database.Params().Add(db::ConnectItem::UserName, "SYSDBA");
    // The list already holds the preset character set, so this adds a second such item; the
    // expected error names the later one.
    if (c.characterSet)
        database.Params().Add(db::ConnectItem::CharacterSet, c.characterSet);
    database.Params().Add(db::ConnectItem::Password, password);
    try {
        database.setConnected(true);
        // Reached only when the attach succeeds. The try block is written out, instead of
        // EXPECT_THROW, to get at the message.
        ADD_FAILURE() << "connected";
    } catch (const db::Error& error) {
        EXPECT_TRUE(error.message().contains(c.expectedPart)) << error.what();
        EXPECT_FALSE(error.message().contains(password)) << error.what();
    }
    EXPECT_FALSE(database.Connected());
    // A transaction on the database that stayed closed must fail to start as well.
    db::Transaction transaction(database, {}, db::DefaultAction::Rollback);
    EXPECT_THROW(transaction.StartTransaction(), db::Error);
}

// Each case breaks one thing: WrongPassword keeps the real file name, and the other two keep the
// real password.
INSTANTIATE_TEST_SUITE_P(BadInput, ConnectionRefused,
    ::testing::Values(RefusedAttach { "WrongPassword", "", nullptr, "Wrong-Secret-41",
                          "user name and password are not defined" },
        RefusedAttach { "MissingFile", ".missing", nullptr, nullptr, "I/O error" },
        RefusedAttach { "UnknownCharacterSet", "", "NO_SUCH_SET", nullptr,
            "CHARACTER SET NO_SUCH_SET is not defined" }),
    testsupport::NameField());

// Both transactions are open at once, each with a row of its own, so a single close must commit
// row 1 and discard row 2.
TEST(Connection, CloseEndsEachTransactionByItsDefaultAction)
{
    dbtest::ConnectedDatabase db("CREATE TABLE T (ID INTEGER);");
    db::Transaction committing(db.database, trNewWritingParams, db::DefaultAction::Commit);
    db::Transaction rollingBack(db.database, trNewWritingParams, db::DefaultAction::Rollback);
    committing.StartTransaction();
    rollingBack.StartTransaction();
    dbtest::executeImmediate(committing, "INSERT INTO T VALUES (1)");
    dbtest::executeImmediate(rollingBack, "INSERT INTO T VALUES (2)");
    db.database.Close();
    EXPECT_FALSE(db.database.Connected());
    EXPECT_FALSE(committing.Active());
    EXPECT_FALSE(rollingBack.Active());
    // The tested connection is closed by now, so the counts show what was committed: 1 for the
    // first row, 0 for the second.
    EXPECT_EQ(
        testsupport::readRows(db.file, "SELECT COUNT(*) FROM T WHERE ID = 1").single().bigInt(), 1);
    EXPECT_EQ(
        testsupport::readRows(db.file, "SELECT COUNT(*) FROM T WHERE ID = 2").single().bigInt(), 0);
}

TEST(Connection, CloseRollsBackSilentlyWhenTheDefaultCommitFails)
{
    TempDatabase file(dbtest::commitRefusingScript);
    {
        // The inner scope destroys the transaction and then the database before the file is read
        // below.
        db::Database database;
        dbtest::connectTo(database, file);
        db::Transaction committing(database, trNewWritingParams, db::DefaultAction::Commit);
        committing.StartTransaction();
        // The negative ID makes the commit trigger raise its exception, so the default commit
        // cannot succeed.
        dbtest::executeImmediate(committing, "INSERT INTO T VALUES (-1)");
        // The failed commit must not reach the caller; the count of 0 at the end shows that the
        // row was rolled back.
        EXPECT_NO_THROW(database.setConnected(false));
        EXPECT_FALSE(database.Connected());
        EXPECT_FALSE(committing.Active());
    }
    EXPECT_EQ(testsupport::readRows(file, "SELECT COUNT(*) FROM T").single().bigInt(), 0);
}

TEST(Connection, CloseReleasesOpenQueriesAndTheyWorkAfterReconnecting)
{
    TempDatabase file("CREATE TABLE T (ID INTEGER);\nINSERT INTO T VALUES (1);");
    db::Database database;
    // The transaction and the query are bound to the database before it connects; only starting
    // and opening them needs the connection.
    db::Transaction reading(database, trOldReadingParams, db::DefaultAction::Commit);
    db::Query query(database, reading, "qryTest");
    query.SQL().Add("SELECT ID FROM T");
    dbtest::connectTo(database, file);
    reading.StartTransaction();
    query.Open();
    ASSERT_TRUE(query.Active());
    EXPECT_NO_THROW(database.Close());
    EXPECT_FALSE(query.Active());
    EXPECT_FALSE(reading.Active());
    EXPECT_FALSE(database.Connected());
    // The statement handle of the first attachment must not be reused.
    database.setConnected(true);
    // The close ended the transaction, so it is started again before the query opens. The SQL text
    // set earlier is still in place.
    reading.StartTransaction();
    query.Open();
    query.FetchAll();
    EXPECT_EQ(query.RecordCount(), 1);
}

// The client call takes the name's length as a 16-bit number: the real path
// followed by 65536 more characters would wrap to the real path's length and
// attach the real file. Such a name is refused, as is one that a NUL would
// cut.
TEST(Connection, NameTheClientCannotTakeWholeIsRefused)
{
    TempDatabase file;
    // Each x takes one byte, so the expected length is the path's bytes plus 65536: a path of 40
    // bytes gives 65576. The NUL is added as a QChar because a string literal would end at it.
    const struct {
        QString name;
        QString error;
    } cases[] = {
        { file.connectionName() + QString(65536, 'x'),
            QStringLiteral("The connection name is %1 bytes long; at most 32767 bytes can be "
                           "passed to the client library")
                .arg(file.connectionName().toLocal8Bit().size() + 65536) },
        { file.connectionName() + QChar(0) + "x",
            QStringLiteral("The connection name holds a NUL character") },
    };
    for (const auto& c : cases) {
        // A new object for each name keeps one refusal from influencing the next.
        db::Database database;
        database.setDatabaseName(c.name);
        database.Params().Add(db::ConnectItem::UserName, "SYSDBA");
        database.Params().Add(db::ConnectItem::Password, testsupport::sysdbaPassword());
        EXPECT_EQ(errorOf([&] { database.setConnected(true); }), c.error);
        EXPECT_FALSE(database.Connected());
    }
}
