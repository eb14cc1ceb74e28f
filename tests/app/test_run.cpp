#include "db/Query.h"
#include "db/Transaction.h"
#include "tests/app/WizardFixture.h"
#include "tests/support/Connect.h"
#include "tests/support/TempDatabase.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace {

int countRows(const QString& path, const QString& table)
{
    db::Database database;
    testsupport::connectTo(database, "localhost:" + path);
    db::Transaction transaction(database, {"read"}, db::DefaultAction::Commit);
    db::Query query(database, transaction);
    query.SQL().Add("SELECT COUNT(*) FROM " + table);
    transaction.StartTransaction();
    query.Open();
    query.FetchAll();
    query.First();
    return query.Fields(0).AsInteger();
}

} // namespace

// The operator's pair made of the fixtures: the sample shop in DB.FDB and
// an empty 2.0.7 database.
class RunTest : public ReadyWizardTest {
protected:
    QString oldScript() const override
    {
        return testsupport::fixtureScript("schema_2_0_6.sql") + '\n'
            + testsupport::fixtureScript("data_2_0_6.sql");
    }
    QString newScript() const override { return testsupport::fixtureScript("schema_2_0_7.sql"); }
};

TEST_F(RunTest, StartButtonRunsTheWholeTransferOnce)
{
    const int startUpLines = static_cast<int>(logLines().size());
    window->btnStart->click();

    const QStringList log = logLines();
    ASSERT_GT(log.size(), startUpLines);
    EXPECT_EQ(log[startUpLines], "Перенос таблицы пользователей:");
    EXPECT_EQ(log.last(), "ОПЕРАЦИЯ УСПЕШНО ЗАВЕРШЕНА!");
    EXPECT_TRUE(op.dialogs.isEmpty()) << op.dialogs.join('\n').toStdString();
    EXPECT_FALSE(window->btnStart->isEnabled() || window->btnOld->isEnabled()
                 || window->btnNew->isEnabled());
    EXPECT_TRUE(window->chkOld->isChecked() && window->chkNew->isChecked());
    EXPECT_TRUE(window->dbOld.Connected() && window->dbNew.Connected());
    EXPECT_FALSE(window->trOldReading.Active() || window->trNewWriting.Active());
    EXPECT_EQ(countRows(newPath(), "TGOODS"), countRows(oldPath(), "TGOODS")); // committed
    EXPECT_GT(countRows(newPath(), "TGOODS"), 0);

    // Neither the button nor Enter starts a second run.
    window->btnStart->click();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(window->edOld, &enter);
    EXPECT_EQ(logLines(), log);
}
