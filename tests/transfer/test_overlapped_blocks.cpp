// A block of rows that executes while the next block is read and laid out
// ends exactly as the block that goes before the next row is read: the
// same error, the same log with the same times, the same rows, whatever
// stops the step while a block is under way (a refused row in it or in the
// next, a stop request, an error of the client's own, the log failing).

#include "tests/support/NewDatabaseState.h"
#include "tests/support/Rows.h"
#include "tests/support/TransferHarness.h"

#include "db/Error.h"
#include "transfer/RunEvents.h"
#include "transfer/StopRequest.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace transfertest;

namespace {

using RowList = std::vector<std::vector<db::Value>>;

// Rows 1..count of TX, made by the server: FID and a name of 7 to 9
// characters; blocks of 128 rows, so that rows 1..128 are the first block,
// 129..256 the second, 257..384 the third.
QString oldTx(int count, const QString& more = {})
{
    return QString("CREATE TABLE TX (FID INTEGER, FNAME VARCHAR(20));\n"
                   "SET TERM ^;\n"
                   "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN\n"
                   "  WHILE (I <= %1) DO BEGIN\n"
                   "    INSERT INTO TX (FID, FNAME) VALUES (:I, 'имя ' || :I);\n"
                   "    I = I + 1;\n"
                   "  END\n"
                   "END^\n"
                   "SET TERM ;^\n")
               .arg(count)
        + more;
}

QString newTx(const QString& more = {})
{
    return "CREATE TABLE TX (FID INTEGER, FNAME VARCHAR(10));\n" + more;
}

QString refuseFid(int fid)
{
    return QString("ALTER TABLE TX ADD CONSTRAINT REFUSE_ONE CHECK (FID <> %1);\n").arg(fid);
}

// Row 150's name too long for the new column: the client refuses it.
const QString longName = "UPDATE TX SET FNAME = 'слишком длинное' WHERE FID = 150;\n";

// Requests a stop when the loop is done with the given row of the step that
// copies the table; the refusals of a rehearsal, and every other event.
class StopAtRow : public transfer::RunEvents {
public:
    StopAtRow(transfer::StopRequest& request, const QString& table, int row)
        : request_(request)
        , table_(table)
        , row_(row)
    {
    }
    void stepRowsCounted(const transfer::StepName& step, std::int64_t oldRows) override
    {
        counting_ = step.table == table_;
        events << QString("start %1 %2").arg(step.table).arg(oldRows);
    }
    void rowDone() override
    {
        if (counting_ && ++done_ == row_)
            request_.request();
    }
    void rowRefused(const transfer::RefusedRow& row) override
    {
        events << QString("refused %1 %2: %3").arg(row.step.table, row.key, row.message);
    }
    void stepFailed(const transfer::StepFailure& failure) override
    {
        events << QString("failed %1: %2").arg(failure.step.table, failure.message);
    }
    void stepAborted(const transfer::StepName& step) override { events << "aborted " + step.table; }
    void stepEnded(const transfer::StepName& step) override { events << "end " + step.table; }
    QStringList events;

private:
    transfer::StopRequest& request_;
    QString table_;
    int row_;
    bool counting_ = false;
    int done_ = 0;
};

struct Outcome {
    QString error;
    std::vector<LogLine> log;
    std::vector<QTime> times;
    RowList rows; // of TX, inside the writing transaction
    long long executes = 0;
};

struct StepCase {
    const char* name;
    int oldRows;
    QString oldMore;
    QString newMore;
    int stopAtRow; // 0: no stop
};

Outcome copyTx(const StepCase& c, bool overlapped)
{
    TransferSetup setup(oldTx(c.oldRows, c.oldMore), newTx(c.newMore));
    setup.transfer.setOverlappedBlocks(overlapped);
    transfer::StopRequest stop;
    setup.transfer.setStopRequest(stop);
    StopAtRow listener(stop, {}, c.stopAtRow);
    setup.transfer.addListener(listener);
    setup.startTransactions();
    Outcome out;
    const long long executesBefore = setup.run.dbNew.executesSent();
    try {
        setup.transfer.MoveTable("TX");
    } catch (const std::exception& error) {
        out.error = db::messageOf(error);
    }
    out.executes = setup.run.dbNew.executesSent() - executesBefore;
    db::Query inside(setup.run.dbNew, setup.run.trNewWriting, "qryInside");
    out.rows = testsupport::readRows(inside, "SELECT * FROM TX ORDER BY 1").rows;
    out.log = setup.log.lines;
    out.times = setup.log.times;
    setup.run.trNewWriting.Rollback();
    setup.run.trOldReading.Commit();
    return out;
}

const StepCase stepCases[] = {
    { "AllGoIn", 300, {}, {}, 0 },
    { "ExactlyTwoBlocks", 256, {}, {}, 0 },
    // Refused in the block under way while the next is laid out...
    { "RefusedInTheFirstBlock", 300, {}, refuseFid(5), 0 },
    { "RefusedInTheLastRowOfTheFirstBlock", 300, {}, refuseFid(128), 0 },
    // ... in the next block, while the first is under way ...
    { "RefusedInTheSecondBlock", 400, {}, refuseFid(200), 0 },
    { "RefusedInTheThirdBlock", 400, {}, refuseFid(300), 0 },
    // ... or in the rows left at the end.
    { "RefusedInTheRemainder", 300, {}, refuseFid(290), 0 },
    // The client's own error at a row of the second block while the first is
    // under way; and the same with a row of the first refused by the server,
    // whose error comes first.
    { "ClientErrorWhileABlockIsUnderWay", 300, longName, {}, 0 },
    { "RefusedRowBeforeAClientError", 300, longName, refuseFid(100), 0 },
    // Stops: right after a block was sent, in the middle of the next, at
    // the end of the next, in the remainder.
    { "StopAfterTheFirstBlock", 300, {}, {}, 128 },
    { "StopInTheSecondBlock", 300, {}, {}, 200 },
    { "StopAfterTheSecondBlock", 300, {}, {}, 256 },
    { "StopInTheRemainder", 300, {}, {}, 280 },
    // A stop after a row of the block under way was refused: its error.
    { "StopAfterARefusedRow", 300, {}, refuseFid(100), 200 },
};

void PrintTo(const StepCase& c, std::ostream* out)
{
    *out << c.name;
}

class OverlappedBlocks : public ::testing::TestWithParam<StepCase> { };

TEST_P(OverlappedBlocks, EndAsBlocksSentOneAfterTheOther)
{
    const StepCase& c = GetParam();
    const Outcome plain = copyTx(c, false);
    const Outcome overlapped = copyTx(c, true);

    EXPECT_EQ(overlapped.error, plain.error);
    EXPECT_EQ(overlapped.log, plain.log);
    EXPECT_EQ(overlapped.times, plain.times);
    EXPECT_EQ(overlapped.rows, plain.rows);
    EXPECT_EQ(overlapped.executes, plain.executes);
    // What the case is about did happen.
    const bool refusal = !c.newMore.isEmpty() || !c.oldMore.isEmpty();
    if (c.stopAtRow == 0 && !refusal) {
        EXPECT_TRUE(plain.error.isEmpty()) << plain.error.toStdString();
        EXPECT_EQ(plain.rows.size(), static_cast<std::size_t>(c.oldRows));
    } else if (refusal) {
        EXPECT_FALSE(plain.error.isEmpty());
        EXPECT_NE(plain.error, transfer::stopMessage);
    } else {
        EXPECT_EQ(plain.error, transfer::stopMessage);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, OverlappedBlocks, ::testing::ValuesIn(stepCases), testsupport::NameField());

// One case written out: a row of the first block refused while the second
// is laid out leaves the log at that row, the rows before it in, the
// server's own message, and nothing of the second block sent.
TEST(OverlappedBlocksRefused, LeaveTheLogAtTheRefusedRowOfTheBlockUnderWay)
{
    const Outcome out = copyTx({ "", 300, {}, refuseFid(5), 0 }, true);

    EXPECT_TRUE(out.error.startsWith("Operation violates CHECK constraint REFUSE_ONE"))
        << out.error.toStdString();
    ASSERT_EQ(out.log.size(), 6u);
    EXPECT_EQ(out.log.back().text, QString("Перенос записи: 5"));
    ASSERT_EQ(out.rows.size(), 4u);
    // The first block, refused, then rows 1 to 5 alone.
    EXPECT_EQ(out.executes, 6);
}

// Whole runs and rehearsals on the fixture shop with 400 more document
// lines (FID 1001..1400; with the shop's own five, blocks of 128 end at
// 1123, 1251, 1379).
const QString moreDocuments = QString(
    "SET TERM ^;\n"
    "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN\n"
    "  WHILE (I <= 140) DO BEGIN\n"
    "    INSERT INTO TDOCUMTITLES (FID, FTYPE, FSTATE, FDATE, FSUMM)\n"
    "      VALUES (1000 + :I, 2, MOD(:I, 3), TIMESTAMP '2021-06-01 12:00:00' + :I, :I / 4.0);\n"
    "    I = I + 1;\n"
    "  END\n"
    "  I = 1;\n"
    "  WHILE (I <= 400) DO BEGIN\n"
    "    INSERT INTO TDOCUMCONTENT (FID, FDOCUMID, FAMOUNT, FPRICE, FBARCODE)\n"
    "      VALUES (1000 + :I, 1000 + MOD(:I, 140) + 1, :I / 8.0, 99.99, '46' || :I);\n"
    "    I = I + 1;\n"
    "  END\n"
    "END^\n"
    "SET TERM ;^\n");

QString refuseLine(int fid)
{
    return QString("ALTER TABLE TDOCUMCONTENT ADD CONSTRAINT REFUSE_%1 CHECK (FID <> %1);\n")
        .arg(fid);
}

// A trigger that draws on a GEN_% generator for every document line, so
// that a block that went in and was then rolled back shows in none.
const QString drawingTrigger
    = "SET TERM ^;\n"
      "CREATE TRIGGER TDOCUMCONTENT_DRAWS FOR TDOCUMCONTENT BEFORE INSERT AS\n"
      "DECLARE X BIGINT; BEGIN X = GEN_ID(GEN_TDOCUMCONTENT_ID, 1); END^\n"
      "SET TERM ;^\n";

struct RunCase {
    const char* name;
    QString newMore;
    int stopAtLine;         // of the document lines; 0: no stop
    const char* failOnLine; // a line the log fails at, as when memory runs out
};

const RunCase runCases[] = {
    { "Clean", drawingTrigger, 0, nullptr },
    { "RefusedInTheFirstBlock", drawingTrigger + refuseLine(1050), 0, nullptr },
    { "RefusedInTwoBlocks", refuseLine(1050) + refuseLine(1200) + refuseLine(1390), 0, nullptr },
    { "StopInTheSecondBlock", drawingTrigger, 200, nullptr },
    { "StopAfterARefusedRow", refuseLine(1050), 200, nullptr },
    // The first block's lines are written while the second is under way.
    { "LogFailsAtALineOfTheFirstBlock", drawingTrigger, 0, "Перенос записи: 1100" },
};

void PrintTo(const RunCase& c, std::ostream* out)
{
    *out << c.name;
}

struct RunOutcome {
    bool wouldCommit = false;
    std::vector<LogLine> log;
    std::vector<QTime> times;
    QStringList events;
    QStringList boxes;
    std::map<QString, RowList> tables;
    std::map<QString, std::int64_t> generators;
};

RunOutcome wholeRun(const RunCase& c, bool overlapped, bool rehearse)
{
    TransferSetup setup(fixtureOldScript() + moreDocuments, fixtureNewScript() + c.newMore);
    setup.transfer.setOverlappedBlocks(overlapped);
    transfer::StopRequest stop;
    setup.transfer.setStopRequest(stop);
    StopAtRow listener(stop, "TDOCUMCONTENT", c.stopAtLine);
    setup.transfer.addListener(listener);
    if (c.failOnLine != nullptr)
        setup.log.failOn = QString(c.failOnLine);
    RunOutcome out;
    try {
        if (rehearse)
            out.wouldCommit = setup.transfer.rehearse();
        else
            setup.transfer.btnStartClick();
    } catch (const std::exception& error) {
        out.events << "raised: " + db::messageOf(error);
    }
    out.log = setup.log.lines;
    out.times = setup.log.times;
    out.events += listener.events;
    for (const RecordingWindow::Box& box : setup.window.boxes)
        out.boxes << box.caption + ": " + box.text;
    for (const QString& select : testsupport::sameInEveryRun)
        out.tables[select] = readRows(setup.newFile, select).rows;
    out.generators = generatorValues(setup.newFile);
    return out;
}

class OverlappedRun : public ::testing::TestWithParam<RunCase> { };

TEST_P(OverlappedRun, EndsAsTheRunWithBlocksOneAfterTheOther)
{
    const RunCase& c = GetParam();
    for (const bool rehearse : { false, true }) {
        SCOPED_TRACE(rehearse ? "rehearsed" : "run");
        const RunOutcome plain = wholeRun(c, false, rehearse);
        const RunOutcome overlapped = wholeRun(c, true, rehearse);

        ASSERT_FALSE(plain.log.empty());
        const bool clean
            = c.newMore == drawingTrigger && c.stopAtLine == 0 && c.failOnLine == nullptr;
        if (!rehearse)
            EXPECT_EQ(plain.log.back().text,
                QString(clean ? "ОПЕРАЦИЯ УСПЕШНО ЗАВЕРШЕНА!" : "Критичечкая ошибка"));
        else
            EXPECT_EQ(plain.wouldCommit, clean);
        EXPECT_EQ(overlapped.wouldCommit, plain.wouldCommit);
        EXPECT_EQ(overlapped.log, plain.log);
        // The failure line's time is taken when it is written: after the rows
        // of the next block were reached, with the overlap.
        ASSERT_EQ(overlapped.times.size(), plain.times.size());
        const bool failureLast = plain.log.back().text == "Критичечкая ошибка";
        const std::size_t rowTimes = plain.times.size() - (failureLast ? 1 : 0);
        EXPECT_EQ(std::vector<QTime>(overlapped.times.begin(), overlapped.times.begin() + rowTimes),
            std::vector<QTime>(plain.times.begin(), plain.times.begin() + rowTimes));
        if (failureLast) {
            EXPECT_GE(overlapped.times.back(), plain.times.back());
        }
        EXPECT_EQ(overlapped.events, plain.events);
        EXPECT_EQ(overlapped.boxes, plain.boxes);
        for (const QString& select : testsupport::sameInEveryRun)
            EXPECT_EQ(overlapped.tables.at(select), plain.tables.at(select))
                << select.toStdString();
        EXPECT_EQ(overlapped.generators, plain.generators);
    }
}

INSTANTIATE_TEST_SUITE_P(
    WholeRun, OverlappedRun, ::testing::ValuesIn(runCases), testsupport::NameField());

} // namespace
