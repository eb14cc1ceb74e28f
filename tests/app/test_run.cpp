/*
 * Presses the window's start button over temporary databases and checks what a run leaves behind:
 * log, boxes, buttons, marks, connections, transactions and rows. The fixtures shape the pair of
 * databases through their scripts or by a file link, and both sides must be connected before a
 * test clicks. Three outcomes are covered: a committed transfer, a commit the server refuses, and
 * a start refused because both paths lead to one database.
 */
#include "tests/app/WizardFixture.h"
#include "tests/support/Rows.h"
#include "tests/support/TempDatabase.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Asks the server by path, apart from the window's own connections, so rows the run has not
// committed are not counted.
std::int64_t countRows(const QString& path, const QString& table)
{
    return testsupport::readRows("localhost:" + path, "SELECT COUNT(*) FROM " + table)
        .single()
        .bigInt();
}

} // namespace

// The operator's pair made of the fixtures: the sample shop in DB.FDB and
// an empty 2.0.7 database.
class RunTest : public ReadyWizardTest {
protected:
    QString oldScript() const override { return testsupport::fixtureOldScript(); }
    QString newScript() const override { return testsupport::fixtureNewScript(); }
};

TEST_F(RunTest, StartButtonRunsTheWholeTransferOnce)
{
    const int startUpLines = static_cast<int>(logLines().size());
    button("btnStart")->click();

    const QStringList log = logLines();
    // The start-up has already logged lines, so their number is the index of the run's first line;
    // with no new line that index would be past the end, hence the ASSERT.
    ASSERT_GT(log.size(), startUpLines);
    EXPECT_EQ(log[startUpLines], "Перенос таблицы пользователей:");
    EXPECT_EQ(log.last(), "ОПЕРАЦИЯ УСПЕШНО ЗАВЕРШЕНА!");
    EXPECT_TRUE(op.dialogs.isEmpty()) << op.dialogs.join('\n').toStdString();
    EXPECT_FALSE(button("btnStart")->isEnabled() || button("btnOld")->isEnabled()
        || button("btnNew")->isEnabled());
    EXPECT_TRUE(checkBox("chkOld")->isChecked() && checkBox("chkNew")->isChecked());
    EXPECT_TRUE(window->run().dbOld.Connected() && window->run().dbNew.Connected());
    EXPECT_FALSE(window->run().trOldReading.Active() || window->run().trNewWriting.Active());
    EXPECT_EQ(countRows(newPath(), "TGOODS"), countRows(oldPath(), "TGOODS")); // committed
    // Two empty tables would be equal as well; this rules that out.
    EXPECT_GT(countRows(newPath(), "TGOODS"), 0);

    // Neither the button nor Enter starts a second run.
    button("btnStart")->click();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(lineEdit("edOld"), &enter);
    EXPECT_EQ(logLines(), log);
}

// The old shop holds a goods group whose parent is missing: the new
// database refuses it at the commit.
class FailingRunTest : public RunTest {
protected:
    QString oldScript() const override
    {
        // Group 9 names parent 99, which the shop lacks; the base script stays in front so the
        // rest of the data is the ordinary sample.
        return RunTest::oldScript()
            + "\nINSERT INTO TGOODSGROOP (FID, FIDPARENT, FGROUPNAME, FTYPE) "
              "VALUES (9, 99, 'Сирота', 0);\n";
    }
};

TEST_F(FailingRunTest, FailedRunShowsItsBoxAndLeavesTheWindowDone)
{
    button("btnStart")->click();

    ASSERT_EQ(op.dialogs.size(), 1) << op.dialogs.join('\n').toStdString();
    const QString box = op.dialogs.front();
    // Only the start of the box is compared, up to the carriage return (13), because the server's
    // own text follows it.
    EXPECT_TRUE(
        box.startsWith(errorBox("Запись", QString("Не удалось записать данные.") + QChar(13))))
        << box.toStdString();
    EXPECT_TRUE(box.contains("FK_TGOODSGROOP_1")) << box.toStdString();
    const QStringList log = logLines();
    EXPECT_EQ(log.last(), "-Критичечкая ошибка");
    EXPECT_FALSE(button("btnStart")->isEnabled() || button("btnOld")->isEnabled()
        || button("btnNew")->isEnabled());
    EXPECT_TRUE(checkBox("chkOld")->isChecked() && checkBox("chkNew")->isChecked());
    EXPECT_TRUE(window->run().dbOld.Connected() && window->run().dbNew.Connected());
    EXPECT_FALSE(window->run().trOldReading.Active() || window->run().trNewWriting.Active());
    EXPECT_EQ(countRows(newPath(), "TGOODSGROOP"), 0);
    // The users are not at fault, yet none remain: the refused commit takes the whole transfer
    // with it.
    EXPECT_EQ(countRows(newPath(), "TUSERS"), 0);

    button("btnStart")->click();
    EXPECT_EQ(logLines(), log);
    EXPECT_EQ(op.dialogs.size(), 1);
}

// The new database's file is a link to the old one: the start button says
// so and does nothing else; the operator can still choose another file.
class OneDatabaseTest : public ConnectedWizardTest {
protected:
    void SetUp() override
    {
        ConnectedWizardTest::SetUp();
        // The base SetUp has left a file at this path, and a link cannot take a name in use. The
        // link must be in place before start(), which opens both connections.
        ASSERT_TRUE(QFile::remove(newPath()));
        ASSERT_TRUE(testsupport::linkFile(oldPath(), newPath()));
        start();
        ASSERT_TRUE(checkBox("chkOld")->isChecked() && checkBox("chkNew")->isChecked());
        op.dialogs.clear();
    }
    QString oldScript() const override { return testsupport::fixtureOldScript(); }
};

TEST_F(OneDatabaseTest, StartIsRefusedWithNothingLoggedOrWritten)
{
    const QStringList log = logLines();
    // Firebird's generators are outside transaction control: a rollback does not restore them, so
    // a run that advanced one and was then undone would still show here.
    const auto generators = testsupport::generatorValues("localhost:" + oldPath());
    const std::int64_t users = countRows(oldPath(), "TUSERS");
    button("btnStart")->click();

    ASSERT_EQ(op.dialogs.size(), 1);
    EXPECT_EQ(op.dialogs.front(),
        infoBox(
            "Запись", "Текущая и новая БД — одна и та же база данных. Выберите другую новую БД."));
    EXPECT_EQ(logLines(), log);
    EXPECT_TRUE(button("btnStart")->isEnabled() && button("btnOld")->isEnabled()
        && button("btnNew")->isEnabled());
    EXPECT_FALSE(window->run().trOldReading.Active() || window->run().trNewWriting.Active());
    EXPECT_EQ(testsupport::generatorValues("localhost:" + oldPath()), generators);
    EXPECT_EQ(countRows(oldPath(), "TUSERS"), users);
}
