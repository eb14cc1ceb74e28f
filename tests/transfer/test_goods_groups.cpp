// The goods groups go in whatever order the old table gives them, on a
// server that carries out a dropped key at once (Firebird 3) and on one
// that keeps it in force until the commit (Firebird 4 and later): the same
// new rows, log and message batched and row by row, the parent key
// re-created and guarding, and a group whose parent is not among them
// refused with the server's own message naming the parent.

#include "tests/support/NewDatabaseState.h"
#include "tests/support/TransferHarness.h"

#include "db/Error.h"
#include "transfer/RunEvents.h"

#include <gtest/gtest.h>

using namespace transfertest;

namespace {

struct GroupRow {
    int fid;
    int parent; // 0: none
};

struct GroupsCase {
    const char* name;
    std::vector<GroupRow> groups; // in the old table's order
    bool commits;
    const char* refusedParent; // the parent value the refusal names
};

void PrintTo(const GroupsCase& c, std::ostream* out)
{
    *out << c.name;
}

// A chain 1 <- 2 <- ... <- n stored leaf first: every group but the root
// comes before its parent, over more than one block of rows.
std::vector<GroupRow> chainLeafFirst(int n)
{
    std::vector<GroupRow> rows;
    for (int fid = n; fid >= 1; --fid)
        rows.push_back({ fid, fid - 1 });
    return rows;
}

const GroupsCase groupsCases[] = {
    { "ChildBeforeItsParent", { { 3, 1 }, { 4, 3 }, { 1, 0 }, { 2, 0 }, { 5, 2 } }, true, "" },
    { "DeepChainLeafFirst", chainLeafFirst(300), true, "" },
    { "OwnParent", { { 1, 0 }, { 7, 7 } }, true, "" },
    { "Empty", {}, true, "" },
    { "ParentNotAmongThem", { { 3, 1 }, { 1, 0 }, { 6, 99 }, { 2, 1 } }, false, "99" },
    { "OrphanBeforeAChildOfIt", { { 8, 20 }, { 9, 8 }, { 1, 0 } }, false, "20" },
};

QString oldScript(const std::vector<GroupRow>& groups)
{
    QString script = testsupport::fixtureScript("schema_2_0_6.sql");
    for (const GroupRow& row : groups)
        script += QString("INSERT INTO TGOODSGROOP (FID, FIDPARENT, FGROUPNAME, FTYPE) "
                          "VALUES (%1, %2, 'группа %1', 1);\n")
                      .arg(row.fid)
                      .arg(row.parent == 0 ? QString("NULL") : QString::number(row.parent));
    return script;
}

std::vector<LogLine> partLines(const std::vector<GroupRow>& groups)
{
    std::vector<LogLine> lines { { "Перенос таблицы TGOODSGROOP:", 0 },
        { "Отключение проверки", 0 } };
    for (const GroupRow& row : groups)
        lines.push_back({ "Перенос группы " + QString::number(row.fid), 1 });
    lines.push_back({ "Включение проверки", 0 });
    lines.push_back({ "ОК", 1 });
    return lines;
}

struct Outcome {
    QString error;
    std::vector<LogLine> log;
    std::vector<std::vector<db::Value>> rows; // committed
    testsupport::ParentKeyGuard guard;
};

// The step on its own in the run's transactions, then the commit.
Outcome runGroups(const GroupsCase& c, bool batching)
{
    TransferSetup setup(oldScript(c.groups), testsupport::fixtureNewScript());
    setup.transfer.setInsertBatching(batching);
    setup.startTransactions();
    Outcome out;
    try {
        setup.transfer.Execute("acTGOODSGROOP");
        setup.run.trNewWriting.Commit();
    } catch (const std::exception& error) {
        out.error = db::messageOf(error);
        setup.run.trNewWriting.Rollback();
    }
    setup.run.trOldReading.Commit();
    // The executor still holds the step's last statement on the table.
    setup.run.dbNew.Close();
    out.log = setup.log.lines;
    out.rows = readRows(setup.newFile, "SELECT FID, FIDPARENT FROM TGOODSGROOP ORDER BY 1").rows;
    out.guard = testsupport::parentKeyGuard(setup.newFile.connectionName());
    return out;
}

class GoodsGroups : public ::testing::TestWithParam<GroupsCase> { };

TEST_P(GoodsGroups, GoInTheOldOrderWithTheKeyGuardingThem)
{
    const GroupsCase& c = GetParam();
    const Outcome rowByRow = runGroups(c, false);
    const Outcome batched = runGroups(c, true);

    EXPECT_EQ(batched.error, rowByRow.error);
    EXPECT_EQ(batched.log, rowByRow.log);
    EXPECT_EQ(batched.rows, rowByRow.rows);
    EXPECT_EQ(rowByRow.guard, (testsupport::ParentKeyGuard { true, true }));
    EXPECT_EQ(batched.guard, rowByRow.guard);

    const std::vector<LogLine> part = partLines(c.groups);
    if (c.commits) {
        EXPECT_TRUE(rowByRow.error.isEmpty()) << rowByRow.error.toStdString();
        EXPECT_EQ(rowByRow.log, part);
        std::vector<GroupRow> sorted = c.groups;
        std::sort(sorted.begin(), sorted.end(),
            [](const GroupRow& a, const GroupRow& b) { return a.fid < b.fid; });
        ASSERT_EQ(rowByRow.rows.size(), sorted.size());
        for (std::size_t i = 0; i < sorted.size(); ++i) {
            EXPECT_EQ(rowByRow.rows[i][0], integer(sorted[i].fid));
            EXPECT_EQ(rowByRow.rows[i][1],
                sorted[i].parent == 0 ? db::Value() : integer(sorted[i].parent));
        }
        return;
    }
    // Refused once every group is in: at the re-created key's check when
    // the run commits, or where the server keeps the dropped key, when the
    // group gets its parent.
    EXPECT_TRUE(rowByRow.error.contains("FOREIGN KEY")) << rowByRow.error.toStdString();
    EXPECT_TRUE(rowByRow.error.contains(
        QString("Problematic key value is (\"FIDPARENT\" = %1)").arg(c.refusedParent)))
        << rowByRow.error.toStdString();
    const std::size_t groupLines = c.groups.size() + 2;
    ASSERT_GE(rowByRow.log.size(), groupLines);
    EXPECT_EQ(std::vector<LogLine>(rowByRow.log.begin(), rowByRow.log.begin() + groupLines),
        std::vector<LogLine>(part.begin(), part.begin() + groupLines));
    EXPECT_TRUE(rowByRow.rows.empty());
}

// What a check finds on the same groups: the refused parent under its
// group's key, and nothing left behind.
class Refused : public transfer::RunEvents {
public:
    void rowRefused(const transfer::RefusedRow& row) override { rows.push_back(row); }
    void stepFailed(const transfer::StepFailure& failure) override { failures.push_back(failure); }
    std::vector<transfer::RefusedRow> rows;
    std::vector<transfer::StepFailure> failures;
};

TEST_P(GoodsGroups, RehearsedAsTheRunEnds)
{
    const GroupsCase& c = GetParam();
    for (const bool batching : { false, true }) {
        SCOPED_TRACE(batching ? "batched" : "row by row");
        TransferSetup setup(oldScript(c.groups), testsupport::fixtureNewScript());
        setup.transfer.setInsertBatching(batching);
        Refused refused;
        setup.transfer.addListener(refused);
        const testsupport::NewDatabaseState before = testsupport::newDatabaseState(setup.newFile);

        const bool wouldCommit = setup.transfer.rehearse();

        EXPECT_EQ(wouldCommit, c.commits);
        EXPECT_TRUE(testsupport::newDatabaseState(setup.newFile) == before);
        EXPECT_EQ(testsupport::parentKeyGuard(setup.newFile.connectionName()),
            (testsupport::ParentKeyGuard { true, true }));
        EXPECT_TRUE(refused.failures.empty())
            << (refused.failures.empty() ? "" : refused.failures[0].message.toStdString());
        if (c.commits) {
            EXPECT_TRUE(refused.rows.empty()) << refused.rows[0].message.toStdString();
            continue;
        }
        ASSERT_EQ(refused.rows.size(), 1u);
        EXPECT_EQ(refused.rows[0].step.table, "TGOODSGROOP");
        const auto orphan = std::find_if(c.groups.begin(), c.groups.end(),
            [&](const GroupRow& row) { return QString::number(row.parent) == c.refusedParent; });
        EXPECT_EQ(refused.rows[0].key, QString::number(orphan->fid));
        EXPECT_TRUE(refused.rows[0].message.contains(
            QString("Problematic key value is (\"FIDPARENT\" = %1)").arg(c.refusedParent)))
            << refused.rows[0].message.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Orders, GoodsGroups, ::testing::ValuesIn(groupsCases), testsupport::NameField());

} // namespace
