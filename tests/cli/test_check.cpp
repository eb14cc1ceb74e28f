// The check rehearses the run: on fixtures with one planted problem each, its
// verdict is the run's own outcome on the same databases, each problem names
// the table, column and key the server named, batched and row by row alike,
// and the new database is left exactly as it was.

#include "cli/Check.h"
#include "tests/support/CliProcess.h"
#include "tests/support/NewDatabaseState.h"
#include "tests/support/Server.h"
#include "tests/support/TransferHarness.h"

#include <gtest/gtest.h>

using namespace transfertest;
using testsupport::NewDatabaseState;
using testsupport::newDatabaseState;

namespace {

struct RehearsalCase {
    const char* name;
    const char* oldChange; // isql run on the fixture's old database
    const char* newChange; // and on its new one
    bool runCommits;
    // The problem that stops the run (when it does not commit):
    const char* table;
    const char* column; // empty where the server names none
    const char* key;    // one of the keys it names; empty when it names no row
    // Firebird 4 takes identifiers of 63 characters where 3 takes 31 bytes.
    bool commitsWithLongerIdentifiers = false;
};

void PrintTo(const RehearsalCase& c, std::ostream* out)
{
    *out << c.name;
}

// TPACK of the new database as a table whose rows last until the commit.
const char* const temporaryPack
    = "DROP TABLE TPACK; COMMIT; CREATE GLOBAL TEMPORARY TABLE TPACK (FID INTEGER NOT NULL "
      "PRIMARY KEY, FPACKNAME VARCHAR(50), FGOODSID INTEGER, FBARCODE VARCHAR(20), "
      "FQUANTITY NUMERIC(15,3), FVOLUME DOUBLE PRECISION, FWEIGHT FLOAT) ON COMMIT DELETE ROWS;";

const RehearsalCase rehearsalCases[] = {
    // What the server refuses at the row.
    { "UniqueIndex", "UPDATE TUNITS SET FOKEI = 796 WHERE FID = 2;",
        "CREATE UNIQUE INDEX UX_TUNITS_OKEI ON TUNITS (FOKEI);", false, "TUNITS", "FOKEI", "2" },
    { "UniqueExpressionIndex", "UPDATE TUSERS SET FLOGIN = 'KASSIR1' WHERE FID = 3;",
        "CREATE UNIQUE INDEX UX_TUSERS_LOGIN ON TUSERS COMPUTED BY (UPPER(FLOGIN));", false,
        "TUSERS", "", "3" },
    { "UniqueCaseInsensitiveColumn",
        "UPDATE TWARRANTY SET FWARRANTYNAME = 'Abc' WHERE FID = 1; "
        "UPDATE TWARRANTY SET FWARRANTYNAME = 'aBC' WHERE FID = 3;",
        "CREATE COLLATION WIN1251_CI FOR WIN1251 FROM EXTERNAL ('WIN1251_UNICODE') "
        "CASE INSENSITIVE; COMMIT; ALTER TABLE TWARRANTY DROP FWARRANTYNAME; "
        "ALTER TABLE TWARRANTY ADD FWARRANTYNAME VARCHAR(50) UNIQUE COLLATE WIN1251_CI;",
        false, "TWARRANTY", "FWARRANTYNAME", "3" },
    { "ForeignKeyTheDataViolates", "UPDATE TGOODS SET FUNIT = 5 WHERE FID = 7;",
        "ALTER TABLE TGOODS ADD CONSTRAINT FK_TGOODS_UNIT FOREIGN KEY (FUNIT) REFERENCES TUNITS (FID);",
        false, "TGOODS", "FUNIT", "7" },
    { "ForeignKeyToATableCopiedLater", "",
        "ALTER TABLE TGOODS ADD CONSTRAINT FK_TGOODS_PACK FOREIGN KEY (FPACKID) REFERENCES TPACK (FID);",
        false, "TGOODS", "FPACKID", "2" },
    { "CheckOnAColumn", "",
        "ALTER TABLE TGOODS ADD CONSTRAINT CK_TGOODS_PRICE CHECK (FPRICE > 0.01);", false, "TGOODS",
        "FPRICE", "5" },
    { "CheckOnAColumnAndAnother", "",
        "ALTER TABLE TGOODS ADD CONSTRAINT CK_TGOODS_PRICE CHECK (FPRICE > 0.01 AND FAMOUNT > -5);",
        false, "TGOODS", "", "5" },
    { "NullIntoNotNull", "",
        "ALTER TABLE TUNITS DROP FSHORTNAME; ALTER TABLE TUNITS ADD FSHORTNAME CHAR(6) NOT NULL;",
        false, "TUNITS", "FSHORTNAME", "4" },
    { "TextTheNewCharacterSetCannotHold", "",
        "ALTER TABLE TUNITS DROP FUNITNAME; "
        "ALTER TABLE TUNITS ADD FUNITNAME VARCHAR(30) CHARACTER SET ASCII;",
        false, "TUNITS", "FUNITNAME", "1" },
    { "CheckThroughADomain", "",
        "CREATE DOMAIN D_AMOUNT AS NUMERIC(15,3) CHECK (VALUE >= 0); COMMIT; "
        "ALTER TABLE TGOODS ALTER FAMOUNT TYPE D_AMOUNT;",
        false, "TGOODS", "FAMOUNT", "4" },
    { "TriggerThatRaises", "",
        "CREATE EXCEPTION E_NO_PERSON 'нет такого контрагента'; COMMIT; SET TERM ^ ; "
        "CREATE TRIGGER TPERSON_BI FOR TPERSON BEFORE INSERT AS BEGIN "
        "IF (NEW.FID = 12) THEN EXCEPTION E_NO_PERSON; END^ SET TERM ; ^",
        false, "TPERSON", "", "12" },
    // A value the new column cannot take: the server names no column, the
    // check asks for each value of the row.
    { "DoubleBeyondANewFloat", "UPDATE TPACK SET FVOLUME = 1e300 WHERE FID = 2;",
        "ALTER TABLE TPACK DROP FVOLUME; ALTER TABLE TPACK ADD FVOLUME FLOAT;", false, "TPACK",
        "FVOLUME", "2" },
    { "TextLongerThanTheNewColumn", "",
        "ALTER TABLE TWARRANTY DROP FWARRANTYNAME; ALTER TABLE TWARRANTY ADD FWARRANTYNAME VARCHAR(5);",
        false, "TWARRANTY", "FWARRANTYNAME", "2" },
    { "TextThatIsNoNumber", "UPDATE TPAYMENTS SET FCARDNUM = 'n/a' WHERE FID = 2;",
        "ALTER TABLE TPAYMENTS DROP FCARDNUM; ALTER TABLE TPAYMENTS ADD FCARDNUM BIGINT;", false,
        "TPAYMENTS", "FCARDNUM", "2" },
    { "NumberBeyondTheNewType", "UPDATE TPAYMENTS SET FRRN = 5000000000 WHERE FID = 1;",
        "ALTER TABLE TPAYMENTS DROP FRRN; ALTER TABLE TPAYMENTS ADD FRRN INTEGER;", false,
        "TPAYMENTS", "FRRN", "1" },
    { "ColumnTheNewTableLacks", "", "ALTER TABLE TUNITS DROP FFRACTIONAL;", false, "TUNITS", "",
        "1" },
    { "ProcedureParameterShorterThanTheValue", "",
        "SET TERM ^ ; ALTER PROCEDURE PUSERSCONFIG_EDITCONFIG (VIN_USERID INTEGER, "
        "VIN_NAME VARCHAR(40), VIN_VALUE VARCHAR(1)) AS BEGIN END^ SET TERM ; ^",
        false, "TUSERS", "", "1" },
    { "ProcedureWithOtherParameters", "",
        "SET TERM ^ ; ALTER PROCEDURE PUSERSCONFIG_EDITCONFIG (VIN_USERID INTEGER, "
        "VIN_NAME VARCHAR(40)) AS BEGIN END^ SET TERM ; ^",
        false, "TUSERS", "", "1" },
    { "LoginLongerThanTheGrantTakes",
        "UPDATE TUSERS SET FLOGIN = 'ПользовательКассыНомерОдин' WHERE FID = 8;", "", false,
        "TUSERS", "", "8", true },
    { "LoginThatIsNoIdentifier", "UPDATE TUSERS SET FLOGIN = 'new kassir' WHERE FID = 8;", "",
        false, "TUSERS", "", "8" },
    // What the server refuses for a whole step.
    { "CorrectionWritesNullIntoNotNull",
        "UPDATE TDOCUMTITLES SET FNONCASH = 0 WHERE FNONCASH IS NULL;",
        "ALTER TABLE TDOCUMTITLES DROP FSETTLEMENT; "
        "ALTER TABLE TDOCUMTITLES ADD FSETTLEMENT SMALLINT NOT NULL;",
        false, "TDOCUMTITLES", "FSETTLEMENT", "" },
    { "CorrectionRefusedByACheck", "UPDATE TDOCUMTITLES SET FNONCASH = 0 WHERE FNONCASH IS NULL;",
        "ALTER TABLE TDOCUMTITLES ADD CONSTRAINT CK_SETTLEMENT CHECK (FSETTLEMENT IS NOT NULL);",
        false, "TDOCUMTITLES", "FSETTLEMENT", "" },
    { "CorrectionColumnTheNewTableLacksOnAnEmptyTable", "DELETE FROM TGOODS;",
        "ALTER TABLE TGOODS DROP FSTATE;", false, "TGOODS", "", "" },
    { "GroupKeyOnAnotherTable", "",
        "ALTER TABLE TGOODSGROOP DROP CONSTRAINT FK_TGOODSGROOP_1; COMMIT; "
        "ALTER TABLE TGOODS ADD CONSTRAINT FK_TGOODSGROOP_1 FOREIGN KEY (FIDPARENT) "
        "REFERENCES TGOODSGROOP (FID);",
        false, "TGOODSGROOP", "", "" },
    { "GeneratorTheNewDatabaseLacks", "", "DROP SEQUENCE GENXDOC;", false, "", "", "" },
    // The server would take the rows, and drop them at the commit.
    { "TemporaryTableInTheNewDatabase", "", temporaryPack, false, "TPACK", "", "" },
    // What the server checks only at the commit: the re-created group key.
    // A group refused ahead of its child: row by row the child waits for it,
    // in a block it goes in with it; both ways list the same.
    { "GroupWhoseParentIsRefused", "",
        "ALTER TABLE TGOODSGROOP ADD CONSTRAINT CK_TGOODSGROOP_FID CHECK (FID <> 2);", false,
        "TGOODSGROOP", "FID", "2" },
    { "GroupWithoutItsParent", "DELETE FROM TGOODSGROOP WHERE FID = 2;", "", false, "TGOODSGROOP",
        "FIDPARENT", "5" },
    // What the server takes: the run commits.
    // A second key on a group's parent holds at every insert: a group that
    // comes before its parent gets its parent once the parent is in.
    { "SecondKeyOnTheGoodsGroups", "",
        "ALTER TABLE TGOODSGROOP ADD CONSTRAINT FK_TGOODSGROOP_2 FOREIGN KEY (FIDPARENT) "
        "REFERENCES TGOODSGROOP (FID);",
        true, "", "", "" },
    { "SmallestSmallintAndBigint",
        "UPDATE TUNITS SET FFRACTIONAL = -32768 WHERE FID = 1; "
        "UPDATE TPAYMENTS SET FRRN = -9223372036854775808 WHERE FID = 1;",
        "", true, "", "", "" },
    { "SeveralNullsInAUniqueColumn", "UPDATE TUNITS SET FOKEI = NULL WHERE FID IN (3, 6);",
        "ALTER TABLE TUNITS ADD CONSTRAINT UQ_TUNITS_OKEI UNIQUE (FOKEI);", true, "", "", "" },
    { "MissingNewTableWhoseOldTableIsEmpty", "DELETE FROM TCONTRACT;", "DROP TABLE TCONTRACT;",
        true, "", "", "" },
    { "TimeIntoADateColumn", "",
        "ALTER TABLE TPAYMENTS DROP FTIME; ALTER TABLE TPAYMENTS ADD FTIME DATE;", true, "", "",
        "" },
    { "NewDatabaseWithARowAlready", "", "INSERT INTO TUNITS (FID) VALUES (100);", true, "", "",
        "" },
};

// What a run or a check could leave behind in the metadata: keys and
// indexes with their state, privileges, security classes.
std::vector<std::vector<std::vector<db::Value>>> metadata(const testsupport::TempDatabase& file)
{
    std::vector<std::vector<std::vector<db::Value>>> result;
    for (const char* query : {
             "SELECT RDB$CONSTRAINT_NAME, RDB$RELATION_NAME, RDB$CONSTRAINT_TYPE, RDB$INDEX_NAME "
             "FROM RDB$RELATION_CONSTRAINTS ORDER BY 1",
             "SELECT RDB$INDEX_NAME, RDB$RELATION_NAME, RDB$INDEX_INACTIVE, RDB$UNIQUE_FLAG "
             "FROM RDB$INDICES ORDER BY 1",
             "SELECT RDB$USER, RDB$PRIVILEGE, RDB$RELATION_NAME FROM RDB$USER_PRIVILEGES "
             "ORDER BY 1, 2, 3",
             "SELECT COUNT(*) FROM RDB$SECURITY_CLASSES",
         })
        result.push_back(readRows(file, query).rows);
    return result;
}

QStringList described(const std::vector<Problem>& problems)
{
    QStringList lines;
    for (const Problem& p : problems)
        lines << describe(p);
    return lines;
}

// Rows, grants and the group key, with no rows for a table the case dropped.
NewDatabaseState stateOf(const testsupport::TempDatabase& file)
{
    try {
        return newDatabaseState(file);
    } catch (const std::exception&) {
        return {};
    }
}

// Each command of the program runs on connections of its own: so do the
// checks and the run here.
struct Connected {
    explicit Connected(const TransferSetup& setup)
    {
        testsupport::connectTo(context.dbOld, setup.oldFile);
        testsupport::connectTo(context.dbNew, setup.newFile);
    }
    RunContext context;
};

class CheckRehearses : public ::testing::TestWithParam<RehearsalCase> { };

TEST_P(CheckRehearses, AsTheRunEndsNamingTableColumnAndKey)
{
    const RehearsalCase& c = GetParam();
    const bool runCommits = c.runCommits
        || (c.commitsWithLongerIdentifiers && testsupport::testServerTraits().majorVersion >= 4);
    TransferSetup setup(fixtureOldScript() + "\n" + c.oldChange + "\nCOMMIT;",
        fixtureNewScript() + "\n" + c.newChange + "\nCOMMIT;");
    const NewDatabaseState stateBefore = stateOf(setup.newFile);
    const testsupport::ParentKeyGuard guardBefore
        = testsupport::parentKeyGuard(setup.newFile.connectionName());
    const auto generatorsBefore = generatorValues(setup.newFile);
    const auto metadataBefore = metadata(setup.newFile);

    const CheckResult batched = checkTransfer(setup.run);
    const QStringList shown = described(batched.problems);
    // As the program does when the check ends: a commit the server refused
    // leaves the table's metadata in use until the connection closes.
    setup.run.dbNew.Close();
    setup.run.dbOld.Close();
    Connected forRowByRow(setup);
    const CheckResult rowByRow
        = checkTransfer(forRowByRow.context, QDate::currentDate(), nullptr, false);

    EXPECT_TRUE(stateOf(setup.newFile) == stateBefore);
    EXPECT_EQ(testsupport::parentKeyGuard(setup.newFile.connectionName()), guardBefore);
    EXPECT_EQ(generatorValues(setup.newFile), generatorsBefore);
    EXPECT_EQ(metadata(setup.newFile), metadataBefore);
    EXPECT_EQ(described(rowByRow.problems), shown);

    Connected forRun(setup);
    Transfer run(forRun.context.objects(), setup.log, setup.window);
    run.btnStartClick();
    const bool committed = setup.window.boxes.empty();
    EXPECT_EQ(committed, runCommits) << (committed ? "" : setup.window.boxes[0].text.toStdString());
    // The key the run re-created guards the copied groups as the schema's own did.
    if (committed) {
        EXPECT_EQ(testsupport::parentKeyGuard(setup.newFile.connectionName()), guardBefore);
    }
    EXPECT_EQ(batched.wouldCommit, committed) << shown.join('\n').toStdString();
    if (runCommits) {
        for (const Problem& p : batched.problems)
            EXPECT_FALSE(p.stopsRun) << describe(p).toStdString();
        return;
    }
    const auto found
        = std::find_if(batched.problems.begin(), batched.problems.end(), [&](const Problem& p) {
              return p.stopsRun && p.table == c.table && p.column == c.column
                  && (*c.key == '\0' ? p.keys.isEmpty() : p.keys.contains(c.key));
          });
    EXPECT_NE(found, batched.problems.end()) << shown.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, CheckRehearses, ::testing::ValuesIn(rehearsalCases), testsupport::NameField());

// Every refused row is listed, the first few in full with the server's
// message, then how many more; the rows of a block that the server took
// are not among them.
TEST(Check, ListsEveryRefusedRowAndCountsThoseNotShown)
{
    TransferSetup setup(fixtureOldScript() + "\nUPDATE TUNITS SET FOKEI = 1;\nCOMMIT;",
        fixtureNewScript()
            + "\nALTER TABLE TUNITS ADD CONSTRAINT CK_OKEI CHECK (FOKEI IS NULL OR FOKEI > 1);\nCOMMIT;");

    const CheckResult result = checkTransfer(setup.run);

    ASSERT_EQ(result.problems.size(), 1u) << described(result.problems).join('\n').toStdString();
    const Problem& p = result.problems.front();
    EXPECT_EQ(p.table, "TUNITS");
    EXPECT_EQ(p.rows, 5);
    EXPECT_EQ(p.keys, (QStringList { "1", "2", "3" }));
    EXPECT_TRUE(p.messages.front().contains("CK_OKEI")) << p.messages.front().toStdString();
    const QString text = describe(p);
    EXPECT_TRUE(text.contains("FID 2: ")) << text.toStdString();
    EXPECT_TRUE(text.contains("и ещё 2")) << text.toStdString();
    EXPECT_FALSE(result.wouldCommit);
}

// Values cut short in one column are one problem, whatever their lengths.
TEST(Check, GroupsValuesTooLongForAColumnWhateverTheirLengths)
{
    TransferSetup setup(fixtureOldScript(),
        fixtureNewScript()
            + "\nALTER TABLE TWARRANTY DROP FWARRANTYNAME;"
              "\nALTER TABLE TWARRANTY ADD FWARRANTYNAME VARCHAR(5);\nCOMMIT;");

    const CheckResult result = checkTransfer(setup.run);

    ASSERT_EQ(result.problems.size(), 1u) << described(result.problems).join('\n').toStdString();
    const Problem& p = result.problems.front();
    EXPECT_EQ(p.table + "." + p.column, "TWARRANTY.FWARRANTYNAME");
    EXPECT_EQ(p.rows, 2);
    EXPECT_EQ(p.keys, (QStringList { "1", "2" }));
    EXPECT_FALSE(result.wouldCommit);
}

// A trigger on the commit runs only at a commit, which a check never makes:
// it is named as what the check could not answer, and nothing is left.
TEST(Check, NamesACommitTriggerAsNotRehearsed)
{
    TransferSetup setup(fixtureOldScript(),
        fixtureNewScript()
            + "\nCREATE EXCEPTION E_COMMIT 'не сейчас';\nCOMMIT;\nSET TERM ^ ;\n"
              "CREATE TRIGGER TRG_REFUSE_COMMIT ON TRANSACTION COMMIT AS BEGIN "
              "IF (EXISTS (SELECT 1 FROM TPACK)) THEN EXCEPTION E_COMMIT; END^\nSET TERM ; ^\n");
    const NewDatabaseState before = stateOf(setup.newFile);

    const CheckResult result = checkTransfer(setup.run);

    const auto named = std::find_if(result.problems.begin(), result.problems.end(),
        [](const Problem& p) { return describe(p).contains("TRG_REFUSE_COMMIT"); });
    ASSERT_NE(named, result.problems.end()) << described(result.problems).join('\n').toStdString();
    EXPECT_FALSE(named->stopsRun);
    EXPECT_TRUE(describe(*named).startsWith("ВНИМАНИЕ  БД: ")) << describe(*named).toStdString();
    EXPECT_TRUE(stateOf(setup.newFile) == before);
}

TEST(Check, ProgramExitsOneAndNamesTheRowWhenTheRunWouldStopAndZeroWhenItWouldCommit)
{
    const testsupport::TempDatabase oldFile(
        fixtureOldScript() + "\nUPDATE TUSERS SET FLOGIN = 'a,b' WHERE FID = 7;\nCOMMIT;");
    const testsupport::TempDatabase newFile(fixtureNewScript());
    const auto refused = clitest::runCli(
        { "check", "--old", oldFile.connectionName(), "--new", newFile.connectionName() });
    EXPECT_EQ(refused.exitCode, 1) << refused.err.toStdString();
    EXPECT_TRUE(refused.out.contains("ОШИБКА  TUSERS")) << refused.out.toStdString();
    EXPECT_TRUE(refused.out.contains("FID 7: ")) << refused.out.toStdString();

    const testsupport::TempDatabase cleanOld(fixtureOldScript());
    const auto clean = clitest::runCli(
        { "check", "--old", cleanOld.connectionName(), "--new", newFile.connectionName() });
    EXPECT_EQ(clean.exitCode, 0) << clean.out.toStdString() << clean.err.toStdString();
}

} // namespace
