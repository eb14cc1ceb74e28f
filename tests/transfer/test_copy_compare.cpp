// The warnings of a rehearsal: values the server took but changed, found
// right after each copy step inside the run's transaction; and the one
// description of the copy against what a real run logs.

#include "tests/support/TransferHarness.h"
#include "transfer/CopyCompare.h"
#include "transfer/CopyDescription.h"
#include "transfer/Rehearsal.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

using namespace transfertest;

namespace {

QString listed(const std::vector<transfer::ValueDifference>& changes)
{
    QStringList lines;
    for (const transfer::ValueDifference& change : changes)
        lines << QStringLiteral("%1 %2.%3: %4 -> %5")
                     .arg(change.key, change.table, change.column, change.sent, change.stored);
    return lines.join("\n");
}

// Each copy step of the run, on its own, in the run's order, with what the
// comparison after it finds in each of the ways it reads back.
std::vector<QString> changesAfterEachStep(
    TransferSetup& setup, std::initializer_list<transfer::ReadBack> ways)
{
    std::vector<QStringList> found(ways.size());
    for (const transfer::CopyStep& step : transfer::copySteps()) {
        if (transfer::copyStepOf(QLatin1String(step.table ? step.table : "")) != &step)
            continue;
        if (step.action != nullptr)
            setup.transfer.Execute(QLatin1String(step.action));
        else
            setup.transfer.MoveTable(QLatin1String(step.table));
        std::size_t way = 0;
        for (const transfer::ReadBack readBack : ways) {
            const QString changes = listed(transfer::silentChanges(
                QLatin1String(step.table), setup.run.objects(), QDate::currentDate(), readBack));
            if (!changes.isEmpty())
                found[way] << changes;
            ++way;
        }
    }
    std::vector<QString> joined;
    for (const QStringList& lines : found)
        joined.push_back(lines.join("\n"));
    return joined;
}

// The check runs after each step as the rehearsal will.
QString changesAfterEachStep(TransferSetup& setup)
{
    return changesAfterEachStep(setup, { transfer::ReadBack::Changeable }).front();
}

// Reading back only the columns the server may change, then every one.
std::pair<QString, QString> changesBothWaysAfterEachStep(TransferSetup& setup)
{
    const std::vector<QString> found = changesAfterEachStep(
        setup, { transfer::ReadBack::Changeable, transfer::ReadBack::Every });
    return { found[0], found[1] };
}

struct ReadBackCase {
    const char* name;
    const char* oldChange;
    const char* newChange;
    bool changes; // the server changes some value
};

void PrintTo(const ReadBackCase& c, std::ostream* out)
{
    *out << c.name;
}

const ReadBackCase readBackCases[] = {
    { "FixtureShop", "", "", false },
    { "OtherTypesOfColumnsReadInTheirOwnType",
        "UPDATE TDOCUMTITLES SET FSUMM = 539.89 WHERE FID = 1;",
        "ALTER TABLE TDOCUMTITLES DROP FSUMM; ALTER TABLE TDOCUMTITLES ADD FSUMM NUMERIC(15,1); "
        "ALTER TABLE TPAYMENTS DROP FTIME; ALTER TABLE TPAYMENTS ADD FTIME DATE;",
        true },
    { "OtherTypesOfColumnsReadAsTextOrInteger", "UPDATE TGOODS SET FTYPE = 12 WHERE FID = 3;",
        "ALTER TABLE TGOODS DROP FGOODSNAME; ALTER TABLE TGOODS ADD FGOODSNAME CHAR(150); "
        "ALTER TABLE TGOODS DROP FTYPE; ALTER TABLE TGOODS ADD FTYPE NUMERIC(5,1); "
        "ALTER TABLE TUSERS DROP FTYPE; ALTER TABLE TUSERS ADD FTYPE DOUBLE PRECISION; "
        "ALTER TABLE TDOCUMTITLES DROP FSTATE; ALTER TABLE TDOCUMTITLES ADD FSTATE VARCHAR(3);",
        false },
    { "NumberIntoASmallerScale", "",
        "ALTER TABLE TGOODS DROP FAMOUNT; ALTER TABLE TGOODS ADD FAMOUNT NUMERIC(15,1);", true },
    { "TriggerThatRewritesAText", "",
        "SET TERM ^ ; CREATE TRIGGER TGOODS_BI FOR TGOODS BEFORE INSERT AS BEGIN "
        "IF (NEW.FID = 2) THEN NEW.FGOODSNAME = NEW.FGOODSNAME || '!'; END^ SET TERM ; ^",
        true },
    { "TriggerOfAnotherTable", "",
        "SET TERM ^ ; CREATE TRIGGER TUNITS_BI FOR TUNITS BEFORE INSERT AS BEGIN "
        "IF (NEW.FID = 1) THEN NEW.FOKEI = 1; END^ SET TERM ; ^",
        true },
};

class ReadingBack : public ::testing::TestWithParam<ReadBackCase> { };

// Reading back only what the server may change finds what reading back
// every column finds.
TEST_P(ReadingBack, OnlyTheChangeableColumnsFindsWhatEveryColumnFinds)
{
    const ReadBackCase& c = GetParam();
    TransferSetup setup(fixtureOldScript() + "\n" + c.oldChange + "\nCOMMIT;",
        fixtureNewScript() + "\n" + c.newChange + "\nCOMMIT;");
    setup.startTransactions();
    const auto [changeable, every] = changesBothWaysAfterEachStep(setup);
    setup.commitTransactions();
    EXPECT_EQ(changeable, every);
    EXPECT_EQ(!every.isEmpty(), c.changes) << every.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Schemas, ReadingBack, ::testing::ValuesIn(readBackCases), testsupport::NameField());

// A binary value is shown by its size, whatever its first byte.
TEST(ShownValue, BinaryValueBeginningWithAnyByteIsShownBySize)
{
    EXPECT_EQ(transfer::shownValue(db::Value(QByteArray("\x03"
                                                        "abc",
                  4))),
        "<4 байт>");
    EXPECT_EQ(transfer::shownValue(db::Value(QByteArray())), "<0 байт>");
}

TEST(SilentChanges, NoneOnTheFixtureShop)
{
    TransferSetup setup(fixtureOldScript(), fixtureNewScript());
    setup.startTransactions();
    EXPECT_EQ(changesAfterEachStep(setup), "");
    setup.commitTransactions();
}

// FID 1 holds values the new columns change; FID 2 the same kinds that go
// in unchanged. A text too long for its column, or with a character the
// column's set cannot hold, is refused (the run stops), never changed.
TEST(SilentChanges, ListsARoundingAndADroppedTime)
{
    TransferSetup setup(fixtureOldScript() + R"(
ALTER TABLE TPACK ADD FRATIO DOUBLE PRECISION;
ALTER TABLE TPACK ADD FSENT TIMESTAMP;
ALTER TABLE TPACK ADD FAT TIME;
COMMIT;
UPDATE TPACK SET FRATIO = 1.23456789, FSENT = '2024-03-01 10:30:00', FAT = '10:30:00' WHERE FID = 1;
UPDATE TPACK SET FRATIO = 0.5, FSENT = '2024-03-01 00:00:00' WHERE FID = 2;
COMMIT;
)",
        fixtureNewScript() + R"(
ALTER TABLE TPACK ADD FRATIO NUMERIC(18,4);
ALTER TABLE TPACK ADD FSENT DATE;
ALTER TABLE TPACK ADD FAT DATE;
COMMIT;
)");
    setup.startTransactions();
    setup.transfer.MoveTable("TPACK");
    EXPECT_EQ(listed(transfer::silentChanges("TPACK", setup.run.objects(), QDate::currentDate())),
        "1 TPACK.FRATIO: 1.23456789 -> 1.2346\n"
        "1 TPACK.FSENT: 2024-03-01 10:30:00 -> 2024-03-01\n"
        "1 TPACK.FAT: 10:30:00 -> 1899-12-30");
    setup.commitTransactions();
}

// Where each new column has its old column's type the server may still
// store a row otherwise: a trigger of the new table rewrites a value, or a
// row that was there already answers for the old row of its key.
TEST(SilentChanges, ListsWhatATriggerRewritesInAColumnOfTheOldType)
{
    TransferSetup setup(fixtureOldScript(), fixtureNewScript() + R"(
SET TERM ^ ;
CREATE TRIGGER TUNITS_BI FOR TUNITS BEFORE INSERT AS
BEGIN
  IF (NEW.FID = 2) THEN NEW.FFRACTIONAL = 5;
END^
SET TERM ; ^
COMMIT;
)");
    setup.startTransactions();
    setup.transfer.MoveTable("TUNITS");
    EXPECT_EQ(listed(transfer::silentChanges("TUNITS", setup.run.objects(), QDate::currentDate())),
        "2 TUNITS.FFRACTIONAL: 1 -> 5");
    setup.commitTransactions();
}

TEST(SilentChanges, ComparesARowTheNewTableHeldBeforeWithTheOldRowOfItsKey)
{
    TransferSetup setup(fixtureOldScript(), fixtureNewScript() + R"(
INSERT INTO TUNITS (FID, FUNITNAME, FSHORTNAME, FOKEI, FFRACTIONAL) VALUES (3, 'литр', 'л', 112, 0);
COMMIT;
)");
    // The server refuses the old row of that key: the rehearsal goes on.
    const transfer::CheckResult check = transfer::checkTransfer(setup.run);
    const auto changed = std::find_if(check.problems.begin(), check.problems.end(),
        [](const transfer::Problem& problem) { return !problem.stopsRun && problem.rows > 0; });
    ASSERT_NE(changed, check.problems.end());
    EXPECT_EQ(changed->table + "." + changed->column, "TUNITS.FFRACTIONAL");
    EXPECT_EQ(changed->keys, QStringList { "3" });
    EXPECT_EQ(changed->messages, QStringList { "1 → 0" });
}

} // namespace
