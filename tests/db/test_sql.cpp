/*
 * Runs statements through a db::Sql on a database that each test sets up for itself, then checks
 * the outcome through the executor's own fields or a separate select in the same transaction. Text
 * goes in through SQL(), values through ParamByName, which already prepares the statement, and
 * ExecQuery runs it. A select stays open until Close or a change of text. To see what is still
 * prepared, the tests read the server's monitoring tables, since the executor's results alone
 * would not show a needless prepare.
 */
#include "db/Database.h"
#include "db/Query.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "tests/db/connection_helpers.h"
#include "tests/db/statement_fixture.h"
#include "tests/support/Rows.h"

#include <gtest/gtest.h>

#include <ibase.h>

#include <vector>

using db::Value;
using dbtest::errorOf;
using dbtest::OpenDatabase;

namespace {

// The key points back into its own table, so while it stands a row's parent must already exist.
// FIDPARENT may be NULL, which lets top groups in.
const char* const groupsScript
    = "CREATE TABLE TGOODSGROOP (FID INTEGER NOT NULL PRIMARY KEY, FIDPARENT INTEGER,"
      " FGROUPNAME VARCHAR(50), FSTATE INTEGER);\n"
      "ALTER TABLE TGOODSGROOP ADD CONSTRAINT FK_TGOODSGROOP_1 FOREIGN KEY (FIDPARENT)"
      " REFERENCES TGOODSGROOP (FID);\n";

// Replaces the whole text and runs it. Clearing also closes a select left open by the previous
// call, which ExecQuery would otherwise refuse with "IBSQL Open". No values are set, so it suits
// text without markers.
void execute(db::Sql& sql, const QStringList& lines)
{
    sql.SQL().Clear();
    for (const QString& line : lines)
        sql.SQL().Add(line);
    sql.ExecQuery();
}

// Builds the same text on each call, so repeated calls can reuse one prepared statement. The
// parent comes as a Value so that an empty one can stand for a group without a parent.
void insertGroup(db::Sql& sql, int id, const Value& parent)
{
    sql.SQL().Clear();
    sql.SQL().Add("INSERT INTO TGOODSGROOP ");
    sql.SQL().Add("(FID, FIDPARENT, FGROUPNAME, FSTATE)");
    sql.SQL().Add("VALUES (:VIN_ID, :VIN_IDPARENT, :VIN_GROUPNAME, :VIN_STATE)");
    sql.ParamByName("VIN_ID").setAsInteger(id);
    sql.ParamByName("VIN_IDPARENT").setAsVariant(parent);
    sql.ParamByName("VIN_GROUPNAME").setAsString(QString("группа %1").arg(id));
    // Empty text is bound to an INTEGER column here, and the insert is expected to go through all
    // the same.
    sql.ParamByName("VIN_STATE").setAsString("");
    sql.ExecQuery();
}

// Must match the definition and name in groupsScript: the test looks the constraint up by that
// name after dropping it and adding it back.
const QString addKey = "ALTER TABLE TGOODSGROOP ADD CONSTRAINT FK_TGOODSGROOP_1 FOREIGN KEY "
                       "(FIDPARENT) REFERENCES TGOODSGROOP (FID);";

// The ids of the statements prepared on the connection whose text begins
// with the given words, from a transaction of its own (the monitoring tables
// are a snapshot per transaction).
QStringList preparedStatementIds(db::Database& database, const QString& textStart)
{
    db::Transaction look(database, trOldReadingParams, db::DefaultAction::Commit);
    look.StartTransaction();
    // Declared after the transaction it reads through, so it is destroyed before it.
    db::Query query(database, look, "qryMonitor");
    query.SQL().Add("SELECT MON$STATEMENT_ID FROM MON$STATEMENTS");
    query.SQL().Add("WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION");
    // Split, so that this query's own text does not match.
    query.SQL().Add(QStringLiteral("AND MON$SQL_TEXT STARTING WITH '%1' || '%2'")
                        .arg(textStart.left(1), textStart.mid(1)));
    // For "UPDATE TITEMS" the condition reads STARTING WITH 'U' || 'PDATE TITEMS'. The words are
    // pasted in as they are, so they must hold no apostrophe.
    query.Open();
    QStringList ids;
    for (; !query.Eof(); query.Next())
        ids << query.Fields(0).AsString();
    return ids;
}

} // namespace

// Three markers make two parameters: :vin_id and :VIN_Id both become VIN_ID, so the 7 set once
// reaches FID and FCOPY, while the quoted name keeps its case and its quotes.
TEST(Sql, ParamByNameUpperCasesNamesAndGivesARepeatedNameOneValue)
{
    OpenDatabase db("CREATE TABLE TITEMS (FID INTEGER, FCOPY INTEGER, FNAME VARCHAR(20));");
    db::Sql sql(db.database, db.transaction, "sqlTest");
    sql.SQL().Add("INSERT INTO TITEMS (FID, FNAME, FCOPY)");
    sql.SQL().Add("VALUES (:vin_id, :\"Name\", :VIN_Id)");
    sql.ParamByName("Vin_Id").setAsInteger(7);
    sql.ParamByName("\"Name\"").setAsString("seven");
    EXPECT_EQ(sql.ParamByName("VIN_ID").Name(), "VIN_ID");
    // Without the quotes the name does not match the quoted marker. The message repeats the name
    // as the caller wrote it, not upper-cased.
    EXPECT_EQ(errorOf([&] { sql.ParamByName("Name"); }), "Field \"Name\" not found");
    EXPECT_EQ(errorOf([&] { sql.ParamByName("VIN_NOPE"); }), "Field \"VIN_NOPE\" not found");
    sql.ExecQuery();
    EXPECT_EQ(dbtest::selectInteger(db.transaction,
                  "SELECT COUNT(*) FROM TITEMS WHERE FID = 7 AND FCOPY = 7"
                  " AND FNAME = 'seven'"),
        1);
}

// Takes one executor through DML, procedures with and without a result, a grant and DDL. The
// effects are counted only at the end, after a commit.
TEST(Sql, ExecQueryRunsEachKindOfStatementOnce)
{
    OpenDatabase db("CREATE TABLE TCOUNTER (FID INTEGER, FCOUNT INTEGER);\n"
                    "CREATE TABLE TUSERCONFIG (FUSERID INTEGER, FNAME VARCHAR(40),"
                    " FVALUE VARCHAR(40));\n"
                    "CREATE ROLE RUSER;\n"
                    "SET TERM ^;\n"
                    "CREATE PROCEDURE PUSERSCONFIG_EDITCONFIG (VIN_USERID INTEGER,"
                    " VIN_NAME VARCHAR(40), VIN_VALUE VARCHAR(40)) AS BEGIN\n"
                    "  INSERT INTO TUSERCONFIG VALUES (:VIN_USERID, :VIN_NAME, :VIN_VALUE);\n"
                    "END^\n"
                    "CREATE PROCEDURE PDOUBLE (VIN_X INTEGER) RETURNS (VOUT INTEGER) AS BEGIN\n"
                    "  VOUT = 2 * VIN_X;\n"
                    "END^\n"
                    "SET TERM ;^\n");
    db::Sql sql(db.database, db.transaction, "sqlTest");
    execute(sql, { "INSERT INTO TCOUNTER VALUES (1, 0)" });
    // Adds to the old value so that a second run would show: the counter ends at 1 if the update
    // ran once and at 2 if it ran twice.
    execute(sql, { "UPDATE TCOUNTER SET ", "FCOUNT = FCOUNT + 1  WHERE FID IN(1)" });
    sql.SQL().Clear();
    sql.SQL().Add("execute procedure PUSERSCONFIG_EDITCONFIG");
    sql.SQL().Add("(:VIN_USERID,:VIN_NAME, :VIN_VALUE)");
    sql.ParamByName("VIN_USERID").setAsInteger(5);
    sql.ParamByName("VIN_NAME").setAsString("btnJournal");
    sql.ParamByName("VIN_VALUE").setAsString("1");
    sql.ExecQuery();
    // Nothing was selected here, so this also checks that Close is accepted when no result is
    // open.
    sql.Close();
    execute(sql, { "GRANT RUSER TO ANYLOGIN" });
    execute(sql, { "CREATE TABLE TNEW (FID INTEGER);" });
    sql.SQL().setText("EXECUTE PROCEDURE PDOUBLE(:X)");
    sql.ParamByName("X").setAsInteger(21);
    sql.ExecQuery();
    // A procedure's output row is readable without an open result, unlike a select's, so no Close
    // is needed: 21 goes in and 42 is read back.
    EXPECT_FALSE(sql.Open());
    EXPECT_EQ(sql.FieldByName("VOUT").AsInteger(), 42);
    db.transaction.Commit();

    // The commit ended the transaction, and the selects below need an active one.
    db.transaction.StartTransaction();
    auto count
        = [&](const QString& select) { return dbtest::selectInteger(db.transaction, select); };
    EXPECT_EQ(count("SELECT FCOUNT FROM TCOUNTER"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TUSERCONFIG WHERE FUSERID = 5"
                    " AND FNAME = 'btnJournal' AND FVALUE = '1'"),
        1);
    // A granted role is recorded as a privilege whose relation name is the role.
    EXPECT_EQ(count("SELECT COUNT(*) FROM RDB$USER_PRIVILEGES WHERE RDB$USER = 'ANYLOGIN'"
                    " AND RDB$RELATION_NAME = 'RUSER'"),
        1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'TNEW'"), 1);
}

TEST(Sql, SelectFetchesItsFirstRowAtOnceAndMustBeClosed)
{
    OpenDatabase db("CREATE GENERATOR GEN_TDOC_ID;\nSET GENERATOR GEN_TDOC_ID TO 10;\n");
    db::Sql sql(db.database, db.transaction, "sqlTest");
    // The generator moves from 10 to 15 only when the row is produced, so its value tells whether
    // the fetch has happened. Generators stand outside transaction control, which lets another
    // connection see the step before any commit.
    execute(sql, { "SELECT GEN_ID(GEN_TDOC_ID, 5)  FROM RDB$DATABASE" });
    EXPECT_TRUE(sql.Open());
    // Another connection sees the generator advanced before the result is closed.
    EXPECT_EQ(testsupport::readRows(db.file, "SELECT GEN_ID(GEN_TDOC_ID, 0) FROM RDB$DATABASE")
                  .single()
                  .bigInt(),
        15);
    // The column has no alias, so the server names it after the function. Lookup ignores the case
    // of an unquoted name.
    EXPECT_EQ(sql.FieldByName("GEN_ID").AsString(), "15");
    EXPECT_EQ(sql.FieldByName("gen_id").AsInteger(), 15);
    EXPECT_EQ(errorOf([&] { sql.FieldByName("FNONE"); }), "Field \"FNONE\" not found");
    // The refused call must not reach the server: the next successful run gives 20, where one more
    // hidden run would have made it 25.
    EXPECT_EQ(errorOf([&] { sql.ExecQuery(); }), "IBSQL Open");
    sql.Close();
    EXPECT_FALSE(sql.Open());
    sql.ExecQuery();
    EXPECT_EQ(sql.Fields(0).AsInteger(), 20);
    // Changing the text closes the result at once.
    sql.SQL().Clear();
    EXPECT_FALSE(sql.Open());
    // A select without rows still counts as open, and its fields read as NULL instead of raising
    // an error.
    execute(sql, { "SELECT 1 AS FONE FROM RDB$DATABASE WHERE 1 = 0" });
    EXPECT_TRUE(sql.Open());
    EXPECT_TRUE(sql.FieldByName("FONE").IsNull());
    sql.Close();
}

TEST(Sql, ErrorsOfConnectionTransactionAndText)
{
    OpenDatabase db("CREATE TABLE TITEMS (FID INTEGER);");
    db::Sql sql(db.database, db.transaction, "sqlTest");
    sql.SQL().Add("INSERT INTO TITEMS (FMISSING) VALUES (:V)");
    // Asking for a parameter prepares the text, so the server's complaint about the column appears
    // here, before any ExecQuery.
    const QString refused = errorOf([&] { sql.ParamByName("V"); });
    EXPECT_TRUE(refused.contains("Column unknown\r\nFMISSING")) << refused.toStdString();

    sql.SQL().setText("INSERT INTO TITEMS VALUES (:V)");
    // Ends the transaction while the new text is still unprepared, so both calls below need a
    // transaction they do not have.
    db.transaction.Commit();
    EXPECT_EQ(errorOf([&] { sql.ParamByName("V"); }), "Transaction is not active");
    EXPECT_EQ(errorOf([&] { sql.ExecQuery(); }), "Transaction is not active");
    // Now both the connection and the transaction are gone, and the connection's message has to
    // win.
    db.database.Close();
    EXPECT_EQ(errorOf([&] { sql.ExecQuery(); }), "Cannot perform operation -- DB is not open");
    EXPECT_EQ(errorOf([&] { sql.ParamByName("V"); }), "Cannot perform operation -- DB is not open");

    // Connected again, the statement is prepared anew on the new connection.
    dbtest::connectTo(db.database, db.file);
    // Connecting does not bring the transaction back, so it is started separately.
    db.transaction.StartTransaction();
    sql.ParamByName("V").setAsInteger(3);
    sql.ExecQuery();
    EXPECT_EQ(dbtest::selectInteger(db.transaction, "SELECT FID FROM TITEMS"), 3);
}

// The transfer sets the same INSERT text for every row: it stays prepared,
// and its parameters start from NULL again as after a fresh prepare.
TEST(Sql, SameTextKeepsThePreparedStatementOtherTextFreesIt)
{
    OpenDatabase db("CREATE TABLE TITEMS (FID INTEGER, FNAME VARCHAR(20));");
    db::Sql sql(db.database, db.transaction, "sqlTest");
    // Clears and adds line by line, so the text differs from the prepared one until the last line
    // is in. The statement has to survive these halfway states.
    auto setInsert = [&] {
        sql.SQL().Clear();
        sql.SQL().Add("INSERT INTO TITEMS ");
        sql.SQL().Add("(FID, FNAME)");
        sql.SQL().Add("VALUES (:VIN_ID, :VIN_NAME)");
    };
    setInsert();
    sql.ParamByName("VIN_ID").setAsInteger(1);
    sql.ParamByName("VIN_NAME").setAsString("one");
    sql.ExecQuery();
    const QStringList first = preparedStatementIds(db.database, "INSERT INTO TITEMS");
    ASSERT_EQ(first.size(), 1);
    for (int id = 2; id <= 50; ++id) {
        setInsert();
        sql.ParamByName("VIN_ID").setAsInteger(id);
        // The last row leaves VIN_NAME unset. If the "more" of row 49 were still bound, no row
        // would have a NULL name and the count below would be 0 instead of 1.
        if (id != 50)
            sql.ParamByName("VIN_NAME").setAsString("more");
        sql.ExecQuery();
    }
    // Comparing ids, not just their number, tells a statement that was kept from one that was
    // freed and prepared again.
    EXPECT_EQ(preparedStatementIds(db.database, "INSERT INTO TITEMS"), first);
    EXPECT_EQ(dbtest::selectInteger(db.transaction, "SELECT COUNT(*) FROM TITEMS"), 50);
    EXPECT_EQ(
        dbtest::selectInteger(db.transaction, "SELECT COUNT(*) FROM TITEMS WHERE FNAME IS NULL"),
        1);

    execute(sql, { "UPDATE TITEMS SET FNAME = 'x'" });
    EXPECT_TRUE(preparedStatementIds(db.database, "INSERT INTO TITEMS").isEmpty());
    EXPECT_EQ(preparedStatementIds(db.database, "UPDATE TITEMS").size(), 1);
}

// The goods groups step: the key dropped, inserts prepared once and run per
// row, the key added again on the same executor in the same transaction. No
// INSERT may stay prepared when the DDL runs (older servers refuse it as
// "object in use").
TEST(Sql, DdlAfterPreparedInsertsInTheSameTransaction)
{
    OpenDatabase db(groupsScript);
    db::Sql sql(db.database, db.transaction, "sqlTest");
    // With the key in place, group 3 could not go in before its parent, group 1.
    execute(sql, { "ALTER TABLE TGOODSGROOP DROP CONSTRAINT FK_TGOODSGROOP_1;" });
    insertGroup(sql, 3, std::int32_t { 1 }); // before its parent
    insertGroup(sql, 2, std::int32_t { 1 });
    insertGroup(sql, 1, Value());
    ASSERT_EQ(preparedStatementIds(db.database, "INSERT INTO TGOODSGROOP").size(), 1);
    // Adding the key checks the rows already there: 3 and 2 point to 1, and 1 has no parent, so it
    // is accepted.
    execute(sql, { addKey });
    EXPECT_TRUE(preparedStatementIds(db.database, "INSERT INTO TGOODSGROOP").isEmpty());
    db.transaction.Commit();

    db.transaction.StartTransaction();
    EXPECT_EQ(dbtest::selectInteger(db.transaction,
                  "SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS"
                  " WHERE RDB$CONSTRAINT_NAME = 'FK_TGOODSGROOP_1'"),
        1);
    EXPECT_EQ(dbtest::selectInteger(db.transaction, "SELECT COUNT(*) FROM TGOODSGROOP"), 3);
    // There is no group 99, so the refusal shows that the restored key is enforced and not merely
    // listed.
    const QString orphan = errorOf([&] { insertGroup(sql, 4, std::int32_t { 99 }); });
    EXPECT_TRUE(orphan.contains("FK_TGOODSGROOP_1")) << orphan.toStdString();
}

// The client call takes a text's length as a 16-bit number. A longer text
// goes whole, up to its end; one that a NUL would cut short is refused.
TEST(Sql, TextLongerThanTheClientsLengthGoesWholeOrNotAtAll)
{
    OpenDatabase db;
    db::Sql sql(db.database, db.transaction, "sqlTest");
    // The comment alone passes 65535 bytes, and the "+ 1" comes after it. A text cut short would
    // end inside the comment, so only one read to its end gives 2.
    const QString filler = "/*" + QString(70000, 'x') + "*/";
    sql.SQL().Add("SELECT 1 " + filler + " + 1 AS FSUM FROM RDB$DATABASE");
    sql.ExecQuery();
    EXPECT_EQ(sql.FieldByName("FSUM").AsInteger(), 2);
    sql.Close();

    sql.SQL().Clear();
    // The NUL sits beyond the first 70000 characters with more SQL behind it, so stopping there
    // would lose the end of the statement.
    sql.SQL().Add("SELECT 1 /*" + QString(70000, 'x') + QChar(0) + "*/ + 1 FROM RDB$DATABASE");
    // The text is plain ASCII, so its length in characters equals the byte count in the message.
    EXPECT_EQ(errorOf([&] { sql.ExecQuery(); }),
        QStringLiteral("The statement text is %1 bytes long and holds a NUL character; at most "
                       "65535 bytes of such a text can be passed to the client library")
            .arg(sql.SQL().Text().size()));
}

// A "?" written into the text takes a place of its own among the markers:
// the named values after it land in their own columns, and it stays NULL.
TEST(ParamPlaces, QuestionMarkBeforeNamedMarkersKeepsTheirPlaces)
{
    OpenDatabase db("CREATE TABLE T (FA INTEGER, FB INTEGER, FC VARCHAR(5));");
    db::Sql sql(db.database, db.transaction, "sqlTest");
    sql.SQL().Add("INSERT INTO T VALUES (?, :B, :C)");
    // B is the first named marker but the second place. Counted among the names alone, its 7 would
    // land in FA.
    sql.ParamByName("B").setAsInteger(7);
    sql.ParamByName("C").setAsString("seven");
    sql.ExecQuery();
    EXPECT_EQ(dbtest::selectInteger(db.transaction,
                  "SELECT COUNT(*) FROM T WHERE FA IS NULL"
                  " AND FB = 7 AND FC = 'seven'"),
        1);
}

// A failure leaves the executor ready: the next ExecQuery starts clean.
TEST(SqlResult, FailedSelectIsNotLeftOpen)
{
    OpenDatabase db(dbtest::numberedRowsScript(3));
    db::Sql sql(db.database, db.transaction, "sqlTest");
    // Only the row with FID 1 matches, and its divisor is 1 - 1 = 0. ExecQuery fetches the first
    // row itself, so the error comes from that call.
    sql.SQL().Add("SELECT 1 / (FID - 1) AS FQUOT FROM T WHERE FID = 1");
    const QString first = errorOf([&] { sql.ExecQuery(); });
    EXPECT_TRUE(first.contains("divide by zero")) << first.toStdString();
    EXPECT_FALSE(sql.Open());
    // The same statement again reports its own error, not "IBSQL Open".
    EXPECT_EQ(errorOf([&] { sql.ExecQuery(); }), first);
    sql.SQL().setText("SELECT FID FROM T WHERE FID = 2");
    sql.ExecQuery();
    EXPECT_EQ(sql.Fields(0).AsInteger(), 2);
    sql.Close();
}

// What a batch of an INSERT's rows takes from the executor: the text as it
// was parsed and prepared, the inputs as the server described them whatever
// the values set since, and a row of values sent in place of the bound ones.
TEST(SqlBatchSeam, PreparedInputsAreTheParseAndTheServersDescription)
{
    OpenDatabase db("CREATE TABLE T (FID INTEGER, FNAME VARCHAR(10) CHARACTER SET WIN1251,"
                    " FAT DATE);");
    db::Sql sql(db.database, db.transaction, "sqlTest");
    // The name inside the comment looks like a marker but must be neither replaced nor listed.
    sql.SQL().setText("INSERT INTO T /* :NOT_A_MARKER */ VALUES (:ID, :NAME, :AT)");
    // Setting the text prepares nothing, so there is no description until the first ParamByName
    // below.
    EXPECT_EQ(sql.preparedInputs(), nullptr);
    // Text is bound to an INTEGER and a DATE column on purpose, so that the bound types differ
    // from the described ones.
    sql.ParamByName("ID").setAsString("12");
    sql.ParamByName("AT").setAsString("2024-01-02");
    const db::PreparedInputs* inputs = sql.preparedInputs();
    ASSERT_NE(inputs, nullptr);
    EXPECT_EQ(inputs->text.text, "INSERT INTO T /* :NOT_A_MARKER */ VALUES (?, ?, ?)");
    EXPECT_EQ(inputs->text.markerNames, QStringList({ "ID", "NAME", "AT" }));
    const std::vector<db::SqlType> described { { SQL_LONG, 0, 0, 4 }, { SQL_VARYING, 52, 0, 10 },
        { SQL_TYPE_DATE, 0, 0, 4 } };
    EXPECT_EQ(inputs->described, described);
    // The bound side follows the value: "12" is a text of length 2, though the server described
    // the input as SQL_LONG. NAME was never set, so it is NULL.
    EXPECT_EQ(sql.boundInput(0).type, (db::SqlType { SQL_VARYING, 0, 0, 2 }));
    EXPECT_FALSE(sql.boundInput(0).null);
    EXPECT_TRUE(sql.boundInput(1).null);
}

TEST(SqlBatchSeam, ExecuteWithSendsTheGivenRowAndKeepsTheBoundOne)
{
    OpenDatabase db("CREATE TABLE T (FID INTEGER, FNAME VARCHAR(10));");
    db::Sql sql(db.database, db.transaction, "sqlTest");
    sql.SQL().setText("INSERT INTO T VALUES (:ID, :NAME)");
    // This first pair, 2 and NULL, is saved as the row to send later; the executor is then given
    // different values.
    sql.ParamByName("ID").setAsInteger(2);
    sql.ParamByName("NAME").setNull();
    std::vector<db::BoundInput> row;
    std::vector<QByteArray> bytes;
    for (int i = 0; i < 2; ++i) {
        row.push_back(sql.boundInput(i));
        // Copies the bytes so that the saved row does not depend on what the executor binds next.
        bytes.emplace_back(row.back().data, static_cast<qsizetype>(row.back().size));
    }
    for (std::size_t i = 0; i < row.size(); ++i)
        row[i].data = bytes[i].constData();

    sql.ParamByName("ID").setAsInteger(1);
    sql.ParamByName("NAME").setAsString("one");
    // Sends the saved 2 and NULL, while 1 and "one" stay bound for the plain ExecQuery that
    // follows.
    sql.executeWith(row);
    sql.ExecQuery();
    // One value for two markers is refused. The total of 2 rows at the end shows that nothing was
    // inserted by this call.
    EXPECT_NE(errorOf([&] { sql.executeWith(std::span(row).first(1)); }), "");

    auto count = [&](const QString& where) {
        return dbtest::selectInteger(db.transaction, "SELECT COUNT(*) FROM T WHERE " + where);
    };
    EXPECT_EQ(count("FID = 2 AND FNAME IS NULL"), 1);
    EXPECT_EQ(count("FID = 1 AND FNAME = 'one'"), 1);
    EXPECT_EQ(count("1 = 1"), 2);
}
