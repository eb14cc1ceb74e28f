// The owner of the run's database objects: what each connection sends before
// the first connect, and the names its statements carry into error texts.

#include "tests/transfer/TransferHarness.h"

#include "db/Error.h"

#include <gtest/gtest.h>

namespace {

QStringList paramLines(const db::Database& database)
{
    QStringList lines;
    for (int i = 0; i < database.Params().Count(); ++i)
        lines << database.Params()[i];
    return lines;
}

TEST(RunContext, BothConnectionsAttachAsSysdbaInWin1251)
{
    RunContext run;
    const QStringList preset { "lc_ctype=WIN1251", "user_name=SYSDBA" };
    EXPECT_EQ(paramLines(run.dbOld), preset);
    EXPECT_EQ(paramLines(run.dbNew), preset);
}

TEST(RunContext, ConnectNamesAUserOnlyWhenItIsNotSysdba)
{
    testsupport::TempDatabase file;
    const QString password = testsupport::sysdbaPassword();
    const struct {
        QString user;
        QStringList added;
        bool connects;
    } cases[] = {
        { "", { "password=" + password }, true },
        { "sysdba", { "password=" + password }, true },
        { "NOBODY", { "user_name=NOBODY", "password=" + password }, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user.toStdString());
        RunContext run;
        const QStringList before = paramLines(run.dbOld);
        if (c.connects) {
            RunContext::connect(run.dbOld, file.connectionName(), c.user, password);
        } else {
            EXPECT_THROW(
                RunContext::connect(run.dbOld, file.connectionName(), c.user, password), db::Error);
        }
        EXPECT_EQ(run.dbOld.Connected(), c.connects);
        EXPECT_EQ(paramLines(run.dbOld), before + c.added);
    }
}

TEST(RunContext, StatementsCarryTheRunsComponentNames)
{
    testsupport::TempDatabase file;
    RunContext run;
    testsupport::connectTo(run.dbOld, file);
    run.trOldReading.StartTransaction();
    run.qryOldReading.SQL().Add("SELECT 1 AS ONE FROM RDB$DATABASE");
    run.qryOldReading.Open();
    try {
        run.qryOldReading.FieldByName("FMISSING");
        ADD_FAILURE() << "found a missing field";
    } catch (const db::Error& error) {
        EXPECT_EQ(error.message(), "qryOldReading: Field 'FMISSING' not found");
    }
    EXPECT_EQ(run.sqlNewWriting.Name(), "sqlNewWriting");
}

} // namespace
