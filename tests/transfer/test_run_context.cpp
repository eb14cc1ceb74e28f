// The owner of the run's database objects: what each connection sends before
// the first connect, and the names its statements carry into error texts.

#include "tests/support/TransferHarness.h"

#include "db/Error.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace db {
// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of ConnectParam. The item prints as its enum number.
void PrintTo(const ConnectParam& param, std::ostream* out)
{
    *out << static_cast<int>(param.item) << '=' << param.value.toStdString();
}
} // namespace db

namespace {

using Params = std::vector<db::ConnectParam>;
using db::ConnectItem;

// Copies the entries in order, so that comparing two results checks count and sequence as well as
// content.
Params paramLines(const db::Database& database)
{
    Params items;
    for (int i = 0; i < database.Params().Count(); ++i)
        items.push_back(database.Params()[i]);
    return items;
}

TEST(RunContext, BothConnectionsAttachAsSysdbaInWin1251)
{
    RunContext run;
    const Params preset { { ConnectItem::CharacterSet, "WIN1251" },
        { ConnectItem::UserName, "SYSDBA" } };
    EXPECT_EQ(paramLines(run.dbOld), preset);
    EXPECT_EQ(paramLines(run.dbNew), preset);
}

TEST(RunContext, ConnectNamesAUserOnlyWhenItIsNotSysdba)
{
    testsupport::TempDatabase file;
    const QString password = testsupport::sysdbaPassword();
    const struct {
        QString user;
        // What connect appends behind the two preset entries. For NOBODY the list ends with four:
        // character set, SYSDBA, NOBODY, password; the preset user name is not replaced.
        // Lower-case "sysdba" adds no user name.
        Params added;
        bool connects;
    } cases[] = {
        { "", { { ConnectItem::Password, password } }, true },
        { "sysdba", { { ConnectItem::Password, password } }, true },
        { "NOBODY", { { ConnectItem::UserName, "NOBODY" }, { ConnectItem::Password, password } },
            false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user.toStdString());
        // A new context for each case, because the parameters appended by one connect would still
        // be in the list at the next.
        RunContext run;
        Params expected = paramLines(run.dbOld);
        expected.insert(expected.end(), c.added.begin(), c.added.end());
        if (c.connects) {
            RunContext::connect(run.dbOld, file.connectionName(), c.user, password);
        } else {
            EXPECT_THROW(
                RunContext::connect(run.dbOld, file.connectionName(), c.user, password), db::Error);
        }
        EXPECT_EQ(run.dbOld.Connected(), c.connects);
        // Holds after the refused login too: the appended parameters stay in the list.
        EXPECT_EQ(paramLines(run.dbOld), expected);
    }
}

TEST(RunContext, StatementsCarryTheRunsComponentNames)
{
    testsupport::TempDatabase file;
    RunContext run;
    testsupport::connectTo(run.dbOld, file);
    run.trOldReading.StartTransaction();
    // RDB$DATABASE is a Firebird system table with one row, so the query needs no table in the
    // temporary database.
    run.qryOldReading.SQL().Add("SELECT 1 AS ONE FROM RDB$DATABASE");
    run.qryOldReading.Open();
    try {
        run.qryOldReading.FieldByName("FMISSING");
        // Does not return, unlike FAIL, so the name check at the end still runs.
        ADD_FAILURE() << "found a missing field";
    } catch (const db::Error& error) {
        EXPECT_EQ(error.message(), "qryOldReading: Field 'FMISSING' not found");
    }
    EXPECT_EQ(run.sqlNewWriting.Name(), "sqlNewWriting");
}

} // namespace
