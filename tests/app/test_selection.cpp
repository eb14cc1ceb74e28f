/*
 * Tests how the two selection buttons settle which database file each side connects to. A
 * connected side is always asked for a file; an unconnected one is asked only when its candidate,
 * taken from the edit or made from cpPath, does not exist. Answers for the file dialog are queued
 * in op.files, where nullopt means Cancel, and must be set before the click, since the handler
 * runs inside it. op.dialogs records boxes and file dialogs in order, so tests clear it after
 * their preparatory clicks.
 */
#include "tests/app/WizardFixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString askCurrent = infoBox("Подключение", "Необходимо указать путь к текущей БД");
const QString askNew = infoBox("Подключение", "Необходимо указать путь к новой БД");

} // namespace

// Both sides start connected; each test then presses a button.
using SelectionTest = ReadyWizardTest;

TEST_F(SelectionTest, ConnectedSideIsAlwaysAskedAndCancelReconnectsToTheEditsPath)
{
    op.files = { std::nullopt };
    button("btnOld")->click();

    EXPECT_EQ(op.dialogs, (QStringList { askCurrent, "file " + databases.folder() }));
    EXPECT_TRUE(window->run().dbOld.Connected());
    EXPECT_TRUE(checkBox("chkOld")->isChecked());
    EXPECT_EQ(lineEdit("edOld")->text(), oldPath());
    // One line from the start-up's connection and one from this reconnection: Params() keeps the
    // earlier line when a new one is added.
    EXPECT_EQ(passwordLines(window->run().dbOld), 2);
}

TEST_F(SelectionTest, ConnectedSideConfirmingAnotherFileConnectsToIt)
{
    const QString other = databases.create("OTHER.FDB");
    op.files = { other };
    button("btnNew")->click();

    EXPECT_EQ(op.dialogs, (QStringList { askNew, "file " + databases.folder() }));
    EXPECT_EQ(window->run().dbNew.DatabaseName(), "localhost:" + other);
    EXPECT_TRUE(window->run().dbNew.Connected() && checkBox("chkNew")->isChecked());
    EXPECT_EQ(lineEdit("edNew")->text(), other);
}

TEST_F(SelectionTest, ConnectedSideConfirmingAMissingFileClosesAndClearsTheMark)
{
    op.files = { databases.path("MISSING.FDB") };
    button("btnOld")->click();

    EXPECT_EQ(op.dialogs, (QStringList { askCurrent, "file " + databases.folder() }));
    EXPECT_EQ(logLines().last(), "Не удалось найти файл БД");
    EXPECT_FALSE(window->run().dbOld.Connected());
    EXPECT_FALSE(checkBox("chkOld")->isChecked()); // the mended mark: it shows the connection
    // The edit keeps the path of the last connection, not the missing one, so a later click has a
    // candidate again.
    EXPECT_EQ(lineEdit("edOld")->text(), oldPath());
    EXPECT_EQ(passwordLines(window->run().dbOld), 1); // no attempt

    // With a mark clear, the start button does nothing at all.
    const QStringList log = logLines();
    op.dialogs.clear();
    button("btnStart")->click();
    EXPECT_EQ(logLines(), log);
    EXPECT_TRUE(op.dialogs.isEmpty());
    EXPECT_TRUE(button("btnStart")->isEnabled() && button("btnOld")->isEnabled()
        && button("btnNew")->isEnabled());
}

TEST_F(SelectionTest, UnconnectedSideWithAMissingCandidateIsAsked)
{
    // Confirming a missing file leaves the side as it was, typed text and all.
    op.files = { databases.path("MISSING.FDB") };
    button("btnNew")->click();
    ASSERT_FALSE(checkBox("chkNew")->isChecked());
    // The typed path is missing too; an existing one would connect at once and the question would
    // not come.
    lineEdit("edNew")->setText(databases.path("TYPED.FDB"));
    op.dialogs.clear();
    op.files = { databases.path("ALSO-MISSING.FDB") };
    button("btnNew")->click();
    EXPECT_EQ(op.dialogs, (QStringList { askNew, "file " + databases.folder() }));
    EXPECT_EQ(logLines().last(), "Не удалось найти файл новой БД");
    EXPECT_EQ(lineEdit("edNew")->text(), databases.path("TYPED.FDB"));
    EXPECT_FALSE(checkBox("chkNew")->isChecked() || window->run().dbNew.Connected());

    // Confirming an existing file connects to it.
    op.dialogs.clear();
    op.files = { newPath() };
    button("btnNew")->click();
    EXPECT_EQ(op.dialogs, (QStringList { askNew, "file " + databases.folder() }));
    EXPECT_TRUE(checkBox("chkNew")->isChecked() && window->run().dbNew.Connected());
    EXPECT_EQ(lineEdit("edNew")->text(), newPath());
}

TEST_F(SelectionTest, UnconnectedSideWithAnExistingCandidateConnectsAtOnce)
{
    op.files = { databases.path("MISSING.FDB") };
    button("btnOld")->click();
    ASSERT_FALSE(checkBox("chkOld")->isChecked());
    op.dialogs.clear();

    // The edit still holds oldPath(), whose file exists, so the candidate is used without a box
    // and no answer is queued for one.
    button("btnOld")->click();

    EXPECT_TRUE(op.dialogs.isEmpty());
    EXPECT_TRUE(checkBox("chkOld")->isChecked() && window->run().dbOld.Connected());
}

TEST_F(SelectionTest, CancelOnAMissingCandidateStillAttemptsIt)
{
    // A path this computer lacks may exist on the server; here it does not,
    // and the server says so.
    op.files = { databases.path("MISSING.FDB") };
    button("btnOld")->click();
    lineEdit("edOld")->setText(databases.path("ELSEWHERE.FDB"));
    op.dialogs.clear();
    op.files = { std::nullopt };

    button("btnOld")->click();

    // The question, the file dialog and the server's refusal make three.
    ASSERT_EQ(op.dialogs.size(), 3);
    EXPECT_EQ(op.dialogs.mid(0, 2), (QStringList { askCurrent, "file " + databases.folder() }));
    EXPECT_TRUE(
        op.dialogs[2].startsWith(errorBox("Подключение", "Не удалось подключиться к серверу\r")));
    EXPECT_EQ(window->run().dbOld.DatabaseName(), "localhost:" + databases.path("ELSEWHERE.FDB"));
    // A refused attempt empties the edit, while DatabaseName above still names the path tried.
    EXPECT_TRUE(lineEdit("edOld")->text().isEmpty());
}

TEST_F(SelectionTest, EachAttemptAddsOnePasswordLine)
{
    op.files = { std::nullopt, std::nullopt };
    button("btnOld")->click();
    button("btnOld")->click();
    // One line from the start-up and two from the clicks: 1 + 2 = 3. The loop below checks that
    // they all carry the same password.
    EXPECT_EQ(passwordLines(window->run().dbOld), 3);
    for (int i = 0; i < window->run().dbOld.Params().Count(); ++i) {
        if (window->run().dbOld.Params()[i].item == db::ConnectItem::Password) {
            EXPECT_EQ(window->run().dbOld.Params()[i].value, window->DBPassword);
        }
    }
}

TEST_F(SelectionTest, NewFileNameInSettingsMakesTheCurrentDatabaseTheOneBesideIt)
{
    // cpPath now ends in TRONEK_DB_2.0.7.FDB, the new file's name, so the current side takes
    // oldPath() in the same folder instead.
    window->ConnectParam.cpPath = newPath();
    lineEdit("edOld")->setText(databases.path("TYPED.FDB")); // replaced whatever it holds
    op.files = { std::nullopt };
    button("btnOld")->click();
    EXPECT_EQ(window->run().dbOld.DatabaseName(), "localhost:" + oldPath());
    EXPECT_TRUE(checkBox("chkOld")->isChecked());

    // In other letters' case the name is not the new file's: cpPath is used.
    window->ConnectParam.cpPath = databases.path("tronek_db_2.0.7.fdb");
    lineEdit("edOld")->clear();
    op.files = { std::nullopt };
    button("btnOld")->click();
    // Only the name tried is checked: whether the lower-case path opens depends on how the file
    // system treats case.
    EXPECT_EQ(
        window->run().dbOld.DatabaseName(), "localhost:" + databases.path("tronek_db_2.0.7.fdb"));
}

TEST_F(SelectionTest, NewSidesDefaultIsTheNewFileBesideTheSettingsPath)
{
    op.files = { databases.path("MISSING.FDB") };
    button("btnNew")->click(); // now unconnected
    // With the edit empty, the candidate is TRONEK_DB_2.0.7.FDB in cpPath's folder; that file
    // exists, so no box appears.
    lineEdit("edNew")->clear();
    op.dialogs.clear();

    button("btnNew")->click();

    EXPECT_TRUE(op.dialogs.isEmpty());
    EXPECT_EQ(window->run().dbNew.DatabaseName(), "localhost:" + newPath());
}

TEST_F(SelectionTest, WindowIsBusyWhileAHandlerRuns)
{
    // Starts as true, so the EXPECT_FALSE below fails if the hook did not run as well as if the
    // window did close.
    bool closed = true;
    op.files = { std::nullopt };
    op.duringMessageBox = [&] {
        closed = window->close();
        button("btnNew")->click(); // no second handler meanwhile
    };
    button("btnOld")->click();

    EXPECT_FALSE(closed);
    EXPECT_EQ(op.dialogs, (QStringList { askCurrent, "file " + databases.folder() }));
    // The hook refers to this test's locals; it is cleared so that nothing calls it again, and
    // close() now succeeds because no handler is running.
    op.duringMessageBox = nullptr;
    EXPECT_TRUE(window->close());
}
