// Rows sent in batches end exactly as rows sent one INSERT at a time: the
// same new database, the same log (each line with the time its row was
// reached) and the same error for a refused row, whatever its place in a
// batch. A run that reads each step's old rows while the step before
// writes ends exactly as one that reads them at each step.

#include "tests/support/NewDatabaseState.h"
#include "tests/support/Rows.h"
#include "tests/support/TransferHarness.h"

#include "db/Error.h"
#include "transfer/CopyDescription.h"
#include "transfer/RunEvents.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <functional>

using namespace transfertest;

namespace {

using RowList = std::vector<std::vector<db::Value>>;

// Rows 1..count of a table, made by the server; values may use the number I.
QString numberedRows(const QString& table, const QString& columns, QString values, int count)
{
    values.replace(QRegularExpression("\\bI\\b"), ":I");
    return QString("SET TERM ^;\n"
                   "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN\n"
                   "  WHILE (I <= %4) DO BEGIN\n"
                   "    INSERT INTO %1 (%2) VALUES (%3);\n"
                   "    I = I + 1;\n"
                   "  END\n"
                   "END^\n"
                   "SET TERM ;^\n")
        .arg(table, columns, values)
        .arg(count);
}

// What the writing transaction holds, read inside it.
RowList rowsInsideRun(RunContext& run, const QString& select)
{
    db::Query query(run.dbNew, run.trNewWriting, "qryInside");
    return testsupport::readRows(query, select).rows;
}

struct Outcome {
    QString error;
    std::vector<LogLine> log;
    std::vector<QTime> times;
    RowList rows; // of the step's table, before the rollback
    long long executes = 0;
};

using Step = std::function<void(Transfer&)>;

// The step's table is read back whole unless a select is given.
Outcome runStep(const QString& oldScript, const QString& newScript, const Step& step,
    const QString& table, bool batching, const QString& select = {})
{
    TransferSetup setup(oldScript, newScript);
    setup.transfer.setInsertBatching(batching);
    setup.startTransactions();
    Outcome out;
    const long long executesBefore = setup.run.dbNew.executesSent();
    try {
        step(setup.transfer);
    } catch (const std::exception& error) {
        out.error = db::messageOf(error);
    }
    out.executes = setup.run.dbNew.executesSent() - executesBefore;
    out.rows = rowsInsideRun(
        setup.run, select.isEmpty() ? "SELECT * FROM " + table + " ORDER BY 1" : select);
    out.log = setup.log.lines;
    out.times = setup.log.times;
    setup.run.trNewWriting.Rollback();
    setup.run.trOldReading.Commit();
    return out;
}

QString oldSchema()
{
    return testsupport::fixtureScript("schema_2_0_6.sql");
}
QString newSchema()
{
    return testsupport::fixtureScript("schema_2_0_7.sql");
}

Step moveTable(const char* table)
{
    return [table](Transfer& transfer) { transfer.MoveTable(table); };
}
Step execute(const char* action)
{
    return [action](Transfer& transfer) { transfer.Execute(action); };
}

// A generic table whose plain columns make blocks of 128 rows: rows 129..256
// are the second block, and the remainder, 257..300, goes through the same
// prepared block.
const QString oldTx = "CREATE TABLE TX (FID INTEGER, FNAME VARCHAR(20));\n"
    + numberedRows("TX", "FID, FNAME", "I, 'имя ' || I", 300);
QString newTx(const QString& more = {})
{
    return "CREATE TABLE TX (FID INTEGER, FNAME VARCHAR(10)" + more + ");\n";
}
QString refuseFid(const QString& table, int fid)
{
    return QString("ALTER TABLE %1 ADD CONSTRAINT REFUSE_ONE CHECK (FID <> %2);\n")
        .arg(table)
        .arg(fid);
}

// Ten rows of each named step: one block of ten, places 1, 6 and 10.
const QString oldGroups = oldSchema()
    + numberedRows("TGOODSGROOP", "FID, FGROUPNAME, FTYPE", "I, 'группа ' || I, 1", 10);
const QString oldGoods = oldSchema()
    + numberedRows("TGOODS", "FID, FGOODSNAME, FAMOUNT, FPRICE, FCOMMENT",
        "I, 'товар ' || I, I / 3.0, 100 + I, 'примечание ' || I", 10);
const QString oldDocuments = oldSchema()
    + numberedRows("TDOCUMTITLES", "FID, FTYPE, FSTATE, FDATE, FSUMM, FNONCASH",
        "I, 1, 0, TIMESTAMP '2020-01-01 10:00:00' + I, I * 10, MOD(I, 2)", 10);
// The new goods with a text comment in place of the blob, so that goods go
// in blocks too; with the blob they go one by one.
const QString textComment
    = "ALTER TABLE TGOODS DROP FCOMMENT;\nALTER TABLE TGOODS ADD FCOMMENT VARCHAR(200);\n";

// Rows 1..300 with the value at row 150 alone, NULL elsewhere.
QString oldStamp(const QString& column, const QString& value)
{
    return "CREATE TABLE TX (FID INTEGER, " + column + ");\n" + numberedRows("TX", "FID", "I", 300)
        + "UPDATE TX SET " + column.section(' ', 0, 0) + " = " + value + " WHERE FID = 150;\n";
}

struct RefusedCase {
    const char* name;
    QString oldScript;
    QString newScript;
    Step step;
    const char* table;
    const char* lastLine; // the log's last line: the refused row's
};

const RefusedCase refusedCases[] = {
    { "GenericCopyFirstRow", oldTx, newTx() + refuseFid("TX", 1), moveTable("TX"), "TX",
        "Перенос записи: 1" },
    { "GenericCopyFirstOfSecondBlock", oldTx, newTx() + refuseFid("TX", 129), moveTable("TX"), "TX",
        "Перенос записи: 129" },
    { "GenericCopyMiddleOfSecondBlock", oldTx, newTx() + refuseFid("TX", 193), moveTable("TX"),
        "TX", "Перенос записи: 193" },
    { "GenericCopyLastOfSecondBlock", oldTx, newTx() + refuseFid("TX", 256), moveTable("TX"), "TX",
        "Перенос записи: 256" },
    { "GenericCopyFirstRowInTheRemainder", oldTx, newTx() + refuseFid("TX", 257), moveTable("TX"),
        "TX", "Перенос записи: 257" },
    { "GenericCopyLastRowInTheRemainder", oldTx, newTx() + refuseFid("TX", 300), moveTable("TX"),
        "TX", "Перенос записи: 300" },
    // The client refuses row 150 (its text is too long) before it is sent:
    // the rows before it go first.
    { "GenericCopyTextTooLongInTheMiddle",
        oldTx + "UPDATE TX SET FNAME = 'слишком длинное' WHERE FID = 150;\n", newTx(),
        moveTable("TX"), "TX", "Перенос записи: 150" },
    // ... and when one of them is refused by the server, its error comes first.
    { "GenericCopyRefusedRowBeforeATextTooLong",
        oldTx + "UPDATE TX SET FNAME = 'слишком длинное' WHERE FID = 150;\n",
        newTx() + refuseFid("TX", 140), moveTable("TX"), "TX", "Перенос записи: 140" },
    { "GroupsFirst", oldGroups, newSchema() + refuseFid("TGOODSGROOP", 1), execute("acTGOODSGROOP"),
        "TGOODSGROOP", "Перенос группы 1" },
    { "GroupsMiddle", oldGroups, newSchema() + refuseFid("TGOODSGROOP", 6),
        execute("acTGOODSGROOP"), "TGOODSGROOP", "Перенос группы 6" },
    { "GroupsLast", oldGroups, newSchema() + refuseFid("TGOODSGROOP", 10), execute("acTGOODSGROOP"),
        "TGOODSGROOP", "Перенос группы 10" },
    { "GoodsFirst", oldGoods, newSchema() + textComment + refuseFid("TGOODS", 1),
        execute("acTGOODS"), "TGOODS", "Перенос товара 1" },
    { "GoodsMiddle", oldGoods, newSchema() + textComment + refuseFid("TGOODS", 6),
        execute("acTGOODS"), "TGOODS", "Перенос товара 6" },
    { "GoodsLast", oldGoods, newSchema() + textComment + refuseFid("TGOODS", 10),
        execute("acTGOODS"), "TGOODS", "Перенос товара 10" },
    { "GoodsWithTheBlobComment", oldGoods, newSchema() + refuseFid("TGOODS", 6),
        execute("acTGOODS"), "TGOODS", "Перенос товара 6" },
    { "DocumentsFirst", oldDocuments, newSchema() + refuseFid("TDOCUMTITLES", 1),
        execute("acTDOCUMTITLES"), "TDOCUMTITLES", "Перенос документа 1" },
    { "DocumentsMiddle", oldDocuments, newSchema() + refuseFid("TDOCUMTITLES", 6),
        execute("acTDOCUMTITLES"), "TDOCUMTITLES", "Перенос документа 6" },
    { "DocumentsLast", oldDocuments, newSchema() + refuseFid("TDOCUMTITLES", 10),
        execute("acTDOCUMTITLES"), "TDOCUMTITLES", "Перенос документа 10" },
    // The server's text of a time stamp, "29-FEB-2020 10:11:12.3456", is
    // longer than the column: refused, not cut.
    { "DateTimeIntoAShortText", oldStamp("FTS TIMESTAMP", "TIMESTAMP '2020-02-29 10:11:12.3456'"),
        "CREATE TABLE TX (FID INTEGER, FTS VARCHAR(10));\n", moveTable("TX"), "TX",
        "Перенос записи: 150" },
    // A date alone is "29-FEB-2020", the time of midnight left out.
    { "DateIntoAShortText", oldStamp("FTS DATE", "DATE '2020-02-29'"),
        "CREATE TABLE TX (FID INTEGER, FTS VARCHAR(10));\n", moveTable("TX"), "TX",
        "Перенос записи: 150" },
    // One character short: the last digit of the fraction would be lost.
    { "TimeIntoChar24", oldStamp("FTS TIME", "TIME '10:11:12.3456'"),
        "CREATE TABLE TX (FID INTEGER, FTS CHAR(24));\n", moveTable("TX"), "TX",
        "Перенос записи: 150" },
};

void PrintTo(const RefusedCase& c, std::ostream* out)
{
    *out << c.name;
}

class RefusedRow : public ::testing::TestWithParam<RefusedCase> { };

TEST_P(RefusedRow, EndsAsRowByRow)
{
    const RefusedCase& c = GetParam();
    const Outcome rowByRow = runStep(c.oldScript, c.newScript, c.step, c.table, false);
    const Outcome batched = runStep(c.oldScript, c.newScript, c.step, c.table, true);

    ASSERT_FALSE(rowByRow.error.isEmpty());
    ASSERT_FALSE(rowByRow.log.empty());
    EXPECT_EQ(rowByRow.log.back().text, QString(c.lastLine));
    EXPECT_EQ(batched.error, rowByRow.error);
    EXPECT_EQ(batched.log, rowByRow.log);
    EXPECT_EQ(batched.times, rowByRow.times);
    EXPECT_EQ(batched.rows, rowByRow.rows);
}

INSTANTIATE_TEST_SUITE_P(
    EachBatchedStep, RefusedRow, ::testing::ValuesIn(refusedCases), testsupport::NameField());

// One case written out: the refused row's own message, not the block's.
TEST(RefusedRowInABlock, FailsWithTheMessageOfItsOwnInsert)
{
    const Outcome out = runStep(oldDocuments, newSchema() + refuseFid("TDOCUMTITLES", 6),
        execute("acTDOCUMTITLES"), "TDOCUMTITLES", true);

    EXPECT_TRUE(out.error.startsWith(
        "Operation violates CHECK constraint REFUSE_ONE on view or table TDOCUMTITLES"))
        << out.error.toStdString();
    EXPECT_FALSE(out.error.contains("block")) << out.error.toStdString();
    const std::vector<LogLine> expected { { "Перенос таблицы TDOCUMTITLES:", 0 },
        { "Перенос документа 1", 1 }, { "Перенос документа 2", 1 }, { "Перенос документа 3", 1 },
        { "Перенос документа 4", 1 }, { "Перенос документа 5", 1 }, { "Перенос документа 6", 1 } };
    EXPECT_EQ(out.log, expected);
    ASSERT_EQ(out.rows.size(), 5u); // 1 to 5, sent again one by one
    EXPECT_EQ(out.rows.back().front(), integer(5));
    // The block that was refused, then the six rows one by one.
    EXPECT_EQ(out.executes, 7);
}

// The server's own truncation error, as for a text too long for its column.
TEST(RefusedRowInABlock, DateTimeTooLongForItsTextFailsWithTheServersTruncation)
{
    for (const bool batching : { false, true }) {
        const Outcome out = runStep(oldStamp("FTS TIMESTAMP", "TIMESTAMP '2020-02-29 10:00:00'"),
            "CREATE TABLE TX (FID INTEGER, FTS VARCHAR(10));\n", moveTable("TX"), "TX", batching);
        EXPECT_TRUE(out.error.contains("string right truncation")) << out.error.toStdString();
        EXPECT_EQ(out.rows.size(), 149u);
    }
}

struct CopyCase {
    const char* name;
    QString oldScript;
    QString newScript;
    long long mostBatchedExecutes;
    bool sameAsOld; // the new table holds the old rows as they were
};

// Three blocks of 128 and a remainder sent through the same prepared block,
// with a NULL in every column of one row.
const QString manyTypes = "(FID INTEGER, FS SMALLINT, FB BIGINT, FN NUMERIC(15,3), FD DATE,"
                          " FT TIME, FTS TIMESTAMP, FDBL DOUBLE PRECISION, FC CHAR(4),"
                          " FV VARCHAR(30))";
const CopyCase copyCases[] = {
    { "ThreeBlocksAndARemainder",
        "CREATE TABLE TX " + manyTypes + ";\n"
            + numberedRows("TX", "FID, FS, FB, FN, FD, FT, FTS, FDBL, FC, FV",
                "I, MOD(I, 300) - 150, I * 100000000000, I / 7.0, DATE '2020-01-01' + I,"
                " TIME '00:00:00' + I * 61, TIMESTAMP '2020-01-01 00:00:00' + I / 1000.0,"
                " I / 3.0, MOD(I, 100), 'строка ' || I",
                400)
            + "INSERT INTO TX (FID) VALUES (NULL);\n",
        "CREATE TABLE TX " + manyTypes + ";\n", 4, true },
    // Short blobs go in the blocks as texts; a NULL, an empty one and one
    // longer than any block declares among them: 128 rows in a block, the 71
    // before the long one in the same block, it alone, the 100 after it in
    // the same block again.
    { "BlobColumnsInBlocks",
        "CREATE TABLE TX (FID INTEGER, FMEMO BLOB SUB_TYPE TEXT, FBIN BLOB SUB_TYPE 0);\n"
            + numberedRows(
                "TX", "FID, FMEMO, FBIN", "I, 'заметка ' || I, ASCII_CHAR(MOD(I, 256))", 300)
            + "UPDATE TX SET FMEMO = NULL, FBIN = '' WHERE FID = 7;\n"
            + "UPDATE TX SET FMEMO = '', FBIN = NULL WHERE FID = 8;\n"
            + "UPDATE TX SET FMEMO = LPAD(CAST('' AS VARCHAR(1) CHARACTER SET WIN1251), 20000, 'z') WHERE FID = 200;\n",
        "CREATE TABLE TX (FID INTEGER, FMEMO BLOB SUB_TYPE TEXT, FBIN BLOB SUB_TYPE 0);\n", 4,
        true },
    { "BooleanWithNull",
        "CREATE TABLE TX (FID INTEGER, FB BOOLEAN);\n"
            + numberedRows(
                "TX", "FID, FB", "I, CASE MOD(I, 3) WHEN 0 THEN TRUE WHEN 1 THEN FALSE END", 300),
        "CREATE TABLE TX (FID INTEGER, FB BOOLEAN);\n", 3, true },
    // Texts that fit: exactly what the server made of the values before.
    { "DateTimeIntoLongTexts",
        "CREATE TABLE TX (FID INTEGER, FD DATE, FT TIME, FTS TIMESTAMP);\n"
            + numberedRows("TX", "FID, FD, FT, FTS",
                "I, DATE '2020-02-29' + I, TIME '10:11:12.3456' + I, TIMESTAMP '2020-02-29 23:59:59.9999' + I",
                200),
        "CREATE TABLE TX (FID INTEGER, FD VARCHAR(25), FT CHAR(30), FTS VARCHAR(40));\n", 2,
        false },
};

void PrintTo(const CopyCase& c, std::ostream* out)
{
    *out << c.name;
}

class BatchedCopy : public ::testing::TestWithParam<CopyCase> { };

TEST_P(BatchedCopy, CopiesExactlyAsRowByRow)
{
    const CopyCase& c = GetParam();
    const Outcome rowByRow = runStep(c.oldScript, c.newScript, moveTable("TX"), "TX", false);
    const Outcome batched = runStep(c.oldScript, c.newScript, moveTable("TX"), "TX", true);

    ASSERT_TRUE(rowByRow.error.isEmpty()) << rowByRow.error.toStdString();
    EXPECT_EQ(batched.error, rowByRow.error);
    EXPECT_EQ(batched.rows, rowByRow.rows);
    EXPECT_EQ(batched.log, rowByRow.log);
    EXPECT_EQ(batched.times, rowByRow.times);
    EXPECT_EQ(rowByRow.executes, static_cast<long long>(rowByRow.rows.size()));
    EXPECT_EQ(batched.executes, c.mostBatchedExecutes);
    if (c.sameAsOld) {
        const testsupport::TempDatabase old(c.oldScript);
        EXPECT_EQ(rowByRow.rows, readRows(old, "SELECT * FROM TX ORDER BY 1").rows);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tables, BatchedCopy, ::testing::ValuesIn(copyCases), testsupport::NameField());

// The text a date-time became before the server was asked for it: its own
// format, a time of day as a time stamp of 30 December 1899, a date
// without the time of midnight.
TEST(DateTimeIntoText, StoresTheServersTextOfTheTimeStamp)
{
    const QString oldScript = "CREATE TABLE TX (FID INTEGER, FD DATE, FT TIME, FTS TIMESTAMP);\n"
                              "INSERT INTO TX VALUES (1, '2020-02-29', '10:11:12.3456',"
                              " '2020-02-29 10:11:12.3456');\n";
    const QString newScript
        = "CREATE TABLE TX (FID INTEGER, FD VARCHAR(25), FT CHAR(26), FTS VARCHAR(40));\n";
    const RowList expected { { integer(1), text("29-FEB-2020"), text("30-DEC-1899 10:11:12.3456 "),
        text("29-FEB-2020 10:11:12.3456") } };
    for (const bool batching : { false, true })
        EXPECT_EQ(runStep(oldScript, newScript, moveTable("TX"), "TX", batching).rows, expected);
}

// The server evaluates 'now' as it converts it: each row that holds such a
// text goes in an INSERT of its own, as without blocks, and gets its own
// instant.
TEST(TextForADate, GoesInAnInsertOfItsOwn)
{
    const QString oldScript = "CREATE TABLE TX (FID INTEGER, FTS VARCHAR(20));\n"
        + numberedRows("TX", "FID, FTS",
            "I, CASE MOD(I, 10) WHEN 0 THEN 'now' WHEN 5 THEN '2020-01-01 10:00' END", 200);
    const QString newScript = "CREATE TABLE TX (FID INTEGER, FTS TIMESTAMP);\n";
    const QString select
        = "SELECT FID, FTS IS NULL, FTS < TIMESTAMP '2021-01-01' FROM TX ORDER BY 1";
    const Outcome rowByRow = runStep(oldScript, newScript, moveTable("TX"), "TX", false, select);
    const Outcome batched = runStep(oldScript, newScript, moveTable("TX"), "TX", true, select);

    ASSERT_TRUE(batched.error.isEmpty()) << batched.error.toStdString();
    EXPECT_EQ(batched.rows, rowByRow.rows);
    EXPECT_EQ(batched.log, rowByRow.log);
    // The 40 rows with a text alone, each four NULLs before them in a block.
    EXPECT_EQ(batched.executes, 80);
}

// What a whole run leaves, batched or row by row, on the fixture shop with
// more rows than a block in the batched tables.
struct WholeRunOutcome {
    std::vector<LogLine> log;
    std::vector<QTime> times;
    std::map<QString, RowList> tables;
    std::map<QString, std::int64_t> generators;
};

const QString extraRows
    = numberedRows("TGOODSGROOP", "FID, FGROUPNAME", "1000 + I, 'группа ' || I", 140)
    + numberedRows("TDOCUMTITLES", "FID, FTYPE, FSTATE, FDATE, FSUMM",
        "1000 + I, 2, MOD(I, 3), TIMESTAMP '2021-06-01 12:00:00' + I, I / 4.0", 140)
    + numberedRows("TDOCUMCONTENT", "FID, FDOCUMID, FAMOUNT, FPRICE, FBARCODE",
        "1000 + I, 1000 + MOD(I, 140), I / 8.0, 99.99, '46' || I", 300);

WholeRunOutcome outcomeOf(const testsupport::TempDatabase& newFile, const RecordingLog& log)
{
    WholeRunOutcome out { log.lines, log.times, {}, generatorValues(newFile) };
    for (const QString& select : testsupport::sameInEveryRun)
        out.tables[select] = readRows(newFile, select).rows;
    return out;
}

WholeRunOutcome wholeRun(bool batching, const QString& newMore = {})
{
    TransferSetup setup(fixtureOldScript() + extraRows, fixtureNewScript() + newMore);
    setup.transfer.setInsertBatching(batching);
    setup.transfer.btnStartClick();
    return outcomeOf(setup.newFile, setup.log);
}

TEST(WholeRunBatched, LeavesTheDatabaseAndLogOfARunRowByRow)
{
    const WholeRunOutcome rowByRow = wholeRun(false);
    const WholeRunOutcome batched = wholeRun(true);

    ASSERT_EQ(rowByRow.log.back().text, QString("ОПЕРАЦИЯ УСПЕШНО ЗАВЕРШЕНА!"));
    EXPECT_EQ(rowByRow.tables.at(testsupport::sameInEveryRun[9]).size(), 305u);
    EXPECT_EQ(batched.log, rowByRow.log);
    EXPECT_EQ(batched.times, rowByRow.times);
    for (const QString& select : testsupport::sameInEveryRun)
        EXPECT_EQ(batched.tables.at(select), rowByRow.tables.at(select)) << select.toStdString();
    EXPECT_EQ(batched.generators, rowByRow.generators);
}

// A trigger of the new schema that draws on a generator of its own and on a
// GEN_% one for every document line; no rollback takes a draw back.
const QString drawingTrigger
    = "CREATE SEQUENCE SEQ_LINES;\n"
      "SET TERM ^;\n"
      "CREATE TRIGGER TDOCUMCONTENT_DRAWS FOR TDOCUMCONTENT BEFORE INSERT AS\n"
      "DECLARE X BIGINT; BEGIN\n"
      "  X = GEN_ID(SEQ_LINES, 1); X = GEN_ID(GEN_TDOCUMCONTENT_ID, 1);\n"
      "END^\n"
      "SET TERM ;^\n";

struct RetryOutcome {
    std::vector<LogLine> failedLog;
    std::map<QString, std::int64_t> generatorsBefore;
    std::map<QString, std::int64_t> generatorsAfterFailure;
    WholeRunOutcome retried;
};

// A run refused in the middle of a block of document lines (batched, the
// block is sent again row by row and the trigger fires twice for its rows),
// then, the refusal mended, a run after a new start of the program.
RetryOutcome failThenRetry(bool batching)
{
    TransferSetup setup(fixtureOldScript() + extraRows,
        fixtureNewScript() + drawingTrigger + refuseFid("TDOCUMCONTENT", 1150));
    RetryOutcome out;
    out.generatorsBefore = generatorValues(setup.newFile);
    setup.transfer.setInsertBatching(batching);
    setup.transfer.btnStartClick();
    EXPECT_EQ(setup.window.boxes.size(), 1u);
    out.failedLog = setup.log.lines;
    out.generatorsAfterFailure = generatorValues(setup.newFile);

    setup.run.dbOld.Close();
    setup.run.dbNew.Close();
    setup.newFile.runScript("ALTER TABLE TDOCUMCONTENT DROP CONSTRAINT REFUSE_ONE;");
    connectTo(setup.run.dbOld, setup.oldFile);
    connectTo(setup.run.dbNew, setup.newFile);
    RecordingLog log;
    RecordingWindow window;
    Transfer retry(setup.run.objects(), log, window);
    retry.setInsertBatching(batching);
    retry.btnStartClick();
    out.retried = outcomeOf(setup.newFile, log);
    return out;
}

TEST(WholeRunBatched, FailedRunWithADrawingTriggerLeavesARetryTheDatabaseOfOneCleanRun)
{
    const WholeRunOutcome clean = wholeRun(false, drawingTrigger);
    ASSERT_EQ(clean.log.back().text, QString("ОПЕРАЦИЯ УСПЕШНО ЗАВЕРШЕНА!"));
    const RetryOutcome rowByRow = failThenRetry(false);
    const RetryOutcome batched = failThenRetry(true);

    EXPECT_EQ(batched.failedLog, rowByRow.failedLog);
    for (const RetryOutcome* out : { &rowByRow, &batched }) {
        EXPECT_EQ(out->generatorsAfterFailure, out->generatorsBefore);
        EXPECT_EQ(out->retried.log, clean.log);
        EXPECT_EQ(out->retried.generators, clean.generators);
        for (const QString& select : testsupport::sameInEveryRun)
            EXPECT_EQ(out->retried.tables.at(select), clean.tables.at(select))
                << select.toStdString();
    }
}

} // namespace

namespace {

// What the query reads ahead when each step reports its start (after the
// step has its own old rows), and every event of the run besides.
class ReadingAheadSeen : public transfer::RunEvents {
public:
    explicit ReadingAheadSeen(const db::Query& qry)
        : qry_(qry)
    {
    }
    void stepRowsCounted(const transfer::StepName& step, std::int64_t oldRows) override
    {
        ahead.push_back({ step.table, qry_.prefetchText() });
        events << QString("start %1 %2 %3").arg(step.name, step.table).arg(oldRows);
    }
    void stepEnded(const transfer::StepName& step) override { events << "end " + step.name; }
    void rowRefused(const transfer::RefusedRow& row) override
    {
        events << QString("refused %1 %2: %3").arg(row.step.table, row.key, row.message);
    }
    void stepFailed(const transfer::StepFailure& failure) override
    {
        events << QString("failed %1 %2: %3")
                      .arg(failure.step.name, failure.step.table, failure.message);
    }
    void comparisonFailed(const transfer::StepName& step, const QString& message) override
    {
        events << QString("not compared %1: %2").arg(step.table, message);
    }

    std::vector<std::pair<QString, QString>> ahead; // step's table, text read ahead
    QStringList events;

private:
    const db::Query& qry_;
};

struct ReadAheadOutcome {
    WholeRunOutcome state; // the new database after the run, and its log
    std::vector<QString> boxes;
    std::vector<std::pair<QString, QString>> ahead;
    QStringList events;
    bool wouldCommit = false;
    QString aheadAtLine; // what was read ahead when the log took the line watched
};

ReadAheadOutcome runReadingAhead(bool ahead, const QString& oldMore, const QString& newMore,
    bool rehearse = false, const QString& watchedLine = {})
{
    TransferSetup setup(fixtureOldScript() + extraRows + oldMore, fixtureNewScript() + newMore);
    setup.transfer.setReadingAhead(ahead);
    ReadingAheadSeen seen(setup.run.qryOldReading);
    setup.transfer.addListener(seen);
    ReadAheadOutcome out;
    setup.log.actOn = watchedLine;
    setup.log.action = [&] { out.aheadAtLine = setup.run.qryOldReading.prefetchText(); };
    if (rehearse)
        out.wouldCommit = setup.transfer.rehearse();
    else
        setup.transfer.btnStartClick();
    EXPECT_EQ(setup.run.qryOldReading.prefetchText(), QString()); // nothing left reading
    EXPECT_FALSE(setup.run.trOldReading.Active());
    out.state = outcomeOf(setup.newFile, setup.log);
    for (const RecordingWindow::Box& box : setup.window.boxes)
        out.boxes.push_back(box.caption + ": " + box.text);
    out.ahead = seen.ahead;
    out.events = seen.events;
    return out;
}

// Each step that reads the old database has the next one's rows read while
// it writes; the corrections read nothing there, and the generators step,
// last, has nothing after it.
TEST(ReadingAhead, EachStepHasTheNextStepsOldRowsReadWhileItWrites)
{
    const auto all = [](const char* table) { return QString("SELECT * FROM ") + table; };
    const QString generators = transfer::generatorNamesSelect;
    const std::vector<std::pair<QString, QString>> expected { { "TUSERS", all("TUNITS") },
        { "TUNITS", all("TWARRANTY") }, { "TWARRANTY", all("TPERSON") },
        { "TPERSON", all("TGOODSGROOP") }, { "TGOODSGROOP", all("TGOODS") },
        { "TGOODS", all("TSTORE") }, { "TSTORE", all("TDOCUMTITLES") },
        { "TDOCUMTITLES", all("TDOCUMCONTENT") }, { "TDOCUMCONTENT", all("TPACK") },
        { "TPACK", all("TPAYMENTS") }, { "TPAYMENTS", all("TCONTRACT") },
        { "TCONTRACT", generators }, { "TGOODS", generators }, { "TDOCUMTITLES", generators },
        { "", "" } };

    const ReadAheadOutcome on = runReadingAhead(true, {}, {});
    EXPECT_EQ(on.ahead, expected);
    const ReadAheadOutcome off = runReadingAhead(false, {}, {});
    ASSERT_EQ(off.ahead.size(), expected.size());
    for (const auto& [table, text] : off.ahead)
        EXPECT_EQ(text, QString()) << table.toStdString();
}

struct ReadAheadCase {
    const char* name;
    QString oldMore;
    QString newMore;
    const char* lineBeforeFailure; // empty for a run that commits
    QString aheadAtFailure;        // what is read ahead when the refused row's line is written
};

const ReadAheadCase readAheadCases[] = {
    { "Clean", {}, {}, "", {} },
    // The next table's reading fails while the document lines are written.
    { "NextTableMissingInTheOld", "DROP TABLE TPACK;\n", {}, "Подготовка таблицы TPACK", {} },
    // ... or fails at a row in its middle, which the plain read meets in its
    // FetchAll, after the Open has read the first row.
    { "NextTableFailsAtARowInTheMiddle",
        "ALTER TABLE TDOCUMCONTENT ADD FBAD COMPUTED BY (1 / (FID - 1150));\n", {},
        "Подготовка таблицы TDOCUMCONTENT", {} },
    // A row refused while the next step's rows are being read: the failure
    // path ends the reading first.
    { "RefusedRowWhileTheNextIsRead", {}, refuseFid("TDOCUMTITLES", 1001), "Перенос документа 1001",
        "SELECT * FROM TDOCUMCONTENT" },
    { "RefusedRowBeforeTheGenerators", {}, refuseFid("TCONTRACT", 1), "Перенос записи: 1",
        transfer::generatorNamesSelect },
};

void PrintTo(const ReadAheadCase& c, std::ostream* out)
{
    *out << c.name;
}

class ReadAheadRun : public ::testing::TestWithParam<ReadAheadCase> { };

TEST_P(ReadAheadRun, EndsAsTheRunThatReadsEachTableAtItsStep)
{
    const ReadAheadCase& c = GetParam();
    const ReadAheadOutcome plain = runReadingAhead(false, c.oldMore, c.newMore);
    const QString watched = c.aheadAtFailure.isEmpty() ? QString() : c.lineBeforeFailure;
    const ReadAheadOutcome ahead = runReadingAhead(true, c.oldMore, c.newMore, false, watched);
    // The failure path met the reading ahead under way and ended it first.
    EXPECT_EQ(ahead.aheadAtLine, c.aheadAtFailure);

    const std::vector<LogLine>& log = plain.state.log;
    ASSERT_GE(log.size(), 2u);
    if (QString(c.lineBeforeFailure).isEmpty()) {
        EXPECT_EQ(log.back().text, QString("ОПЕРАЦИЯ УСПЕШНО ЗАВЕРШЕНА!"));
        EXPECT_TRUE(plain.boxes.empty());
    } else {
        EXPECT_EQ(log.back().text, QString("Критичечкая ошибка"));
        EXPECT_EQ(log[log.size() - 2].text, QString(c.lineBeforeFailure));
        ASSERT_EQ(plain.boxes.size(), 1u);
    }
    EXPECT_EQ(ahead.boxes, plain.boxes);
    EXPECT_EQ(ahead.state.log, plain.state.log);
    EXPECT_EQ(ahead.state.times, plain.state.times);
    EXPECT_EQ(ahead.events, plain.events);
    for (const QString& select : testsupport::sameInEveryRun)
        EXPECT_EQ(ahead.state.tables.at(select), plain.state.tables.at(select))
            << select.toStdString();
    EXPECT_EQ(ahead.state.generators, plain.state.generators);
}

INSTANTIATE_TEST_SUITE_P(
    WholeRun, ReadAheadRun, ::testing::ValuesIn(readAheadCases), testsupport::NameField());

// The rehearsal goes on past failed readings and refused rows, comparing
// what the server stored after each copy step: it reports the same with
// the reading ahead as without.
TEST(ReadingAhead, RehearsalReportsTheSameProblems)
{
    const QString oldMore = "DROP TABLE TPACK;\n"
                            "ALTER TABLE TDOCUMCONTENT ADD FBAD COMPUTED BY (1 / (FID - 1150));\n";
    const QString newMore = refuseFid("TDOCUMTITLES", 1001);
    const ReadAheadOutcome plain = runReadingAhead(false, oldMore, newMore, true);
    const ReadAheadOutcome ahead = runReadingAhead(true, oldMore, newMore, true);

    EXPECT_FALSE(plain.wouldCommit);
    EXPECT_EQ(plain.events.filter(QRegularExpression("^(failed|refused)")).size(), 3)
        << plain.events.join('\n').toStdString();
    EXPECT_EQ(ahead.wouldCommit, plain.wouldCommit);
    EXPECT_EQ(ahead.events, plain.events);
    EXPECT_EQ(ahead.state.generators, plain.state.generators);
    for (const QString& select : testsupport::sameInEveryRun)
        EXPECT_TRUE(ahead.state.tables.at(select).empty()) << select.toStdString();
}

} // namespace
