#include "app/ConnectParam.h"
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
    op.files = {std::nullopt};
    window->btnOld->click();

    EXPECT_EQ(op.dialogs, (QStringList{askCurrent, "file " + databases.folder()}));
    EXPECT_TRUE(window->dbOld.Connected());
    EXPECT_TRUE(window->chkOld->isChecked());
    EXPECT_EQ(window->edOld->text(), oldPath());
    EXPECT_EQ(passwordLines(window->dbOld), 2);
}

TEST_F(SelectionTest, ConnectedSideConfirmingAnotherFileConnectsToIt)
{
    const QString other = databases.create("OTHER.FDB");
    op.files = {other};
    window->btnNew->click();

    EXPECT_EQ(op.dialogs, (QStringList{askNew, "file " + databases.folder()}));
    EXPECT_EQ(window->dbNew.DatabaseName(), "localhost:" + other);
    EXPECT_TRUE(window->dbNew.Connected() && window->chkNew->isChecked());
    EXPECT_EQ(window->edNew->text(), other);
}

TEST_F(SelectionTest, ConnectedSideConfirmingAMissingFileClosesAndClearsTheMark)
{
    op.files = {databases.path("MISSING.FDB")};
    window->btnOld->click();

    EXPECT_EQ(op.dialogs, (QStringList{askCurrent, "file " + databases.folder()}));
    EXPECT_EQ(logLines().last(), "Не удалось найти файл БД");
    EXPECT_FALSE(window->dbOld.Connected());
    EXPECT_FALSE(window->chkOld->isChecked()); // the mended mark: it shows the connection
    EXPECT_EQ(window->edOld->text(), oldPath());
    EXPECT_EQ(passwordLines(window->dbOld), 1); // no attempt

    // With a mark clear, the start button does nothing at all.
    const QStringList log = logLines();
    op.dialogs.clear();
    window->btnStart->click();
    EXPECT_EQ(logLines(), log);
    EXPECT_TRUE(op.dialogs.isEmpty());
    EXPECT_TRUE(window->btnStart->isEnabled() && window->btnOld->isEnabled()
                && window->btnNew->isEnabled());
}

TEST_F(SelectionTest, UnconnectedSideWithAMissingCandidateIsAsked)
{
    // Confirming a missing file leaves the side as it was, typed text and all.
    op.files = {databases.path("MISSING.FDB")};
    window->btnNew->click();
    ASSERT_FALSE(window->chkNew->isChecked());
    window->edNew->setText(databases.path("TYPED.FDB"));
    op.dialogs.clear();
    op.files = {databases.path("ALSO-MISSING.FDB")};
    window->btnNew->click();
    EXPECT_EQ(op.dialogs, (QStringList{askNew, "file " + databases.folder()}));
    EXPECT_EQ(logLines().last(), "Не удалось найти файл новой БД");
    EXPECT_EQ(window->edNew->text(), databases.path("TYPED.FDB"));
    EXPECT_FALSE(window->chkNew->isChecked() || window->dbNew.Connected());

    // Confirming an existing file connects to it.
    op.dialogs.clear();
    op.files = {newPath()};
    window->btnNew->click();
    EXPECT_EQ(op.dialogs, (QStringList{askNew, "file " + databases.folder()}));
    EXPECT_TRUE(window->chkNew->isChecked() && window->dbNew.Connected());
    EXPECT_EQ(window->edNew->text(), newPath());
}

TEST_F(SelectionTest, UnconnectedSideWithAnExistingCandidateConnectsAtOnce)
{
    op.files = {databases.path("MISSING.FDB")};
    window->btnOld->click();
    ASSERT_FALSE(window->chkOld->isChecked());
    op.dialogs.clear();

    window->btnOld->click();

    EXPECT_TRUE(op.dialogs.isEmpty());
    EXPECT_TRUE(window->chkOld->isChecked() && window->dbOld.Connected());
}

TEST_F(SelectionTest, CancelOnAMissingCandidateStillAttemptsIt)
{
    // A path this computer lacks may exist on the server; here it does not,
    // and the server says so.
    op.files = {databases.path("MISSING.FDB")};
    window->btnOld->click();
    window->edOld->setText(databases.path("ELSEWHERE.FDB"));
    op.dialogs.clear();
    op.files = {std::nullopt};

    window->btnOld->click();

    ASSERT_EQ(op.dialogs.size(), 3);
    EXPECT_EQ(op.dialogs.mid(0, 2), (QStringList{askCurrent, "file " + databases.folder()}));
    EXPECT_TRUE(op.dialogs[2].startsWith(errorBox("Подключение", "Не удалось подключиться к серверу\r")));
    EXPECT_EQ(window->dbOld.DatabaseName(), "localhost:" + databases.path("ELSEWHERE.FDB"));
    EXPECT_TRUE(window->edOld->text().isEmpty());
}

TEST_F(SelectionTest, EachAttemptAddsOnePasswordLine)
{
    op.files = {std::nullopt, std::nullopt};
    window->btnOld->click();
    window->btnOld->click();
    EXPECT_EQ(passwordLines(window->dbOld), 3);
    for (int i = 0; i < window->dbOld.Params().Count(); ++i) {
        if (window->dbOld.Params()[i].startsWith("password=")) {
            EXPECT_EQ(window->dbOld.Params()[i], "password=" + DBPassword);
        }
    }
}

TEST_F(SelectionTest, NewFileNameInSettingsMakesTheCurrentDatabaseTheOneBesideIt)
{
    ConnectParam.cpPath = newPath();
    window->edOld->setText(databases.path("TYPED.FDB")); // replaced whatever it holds
    op.files = {std::nullopt};
    window->btnOld->click();
    EXPECT_EQ(window->dbOld.DatabaseName(), "localhost:" + oldPath());
    EXPECT_TRUE(window->chkOld->isChecked());

    // In other letters' case the name is not the new file's: cpPath is used.
    ConnectParam.cpPath = databases.path("tronek_db_2.0.7.fdb");
    window->edOld->clear();
    op.files = {std::nullopt};
    window->btnOld->click();
    EXPECT_EQ(window->dbOld.DatabaseName(), "localhost:" + databases.path("tronek_db_2.0.7.fdb"));
}

TEST_F(SelectionTest, NewSidesDefaultIsTheNewFileBesideTheSettingsPath)
{
    op.files = {databases.path("MISSING.FDB")};
    window->btnNew->click(); // now unconnected
    window->edNew->clear();
    op.dialogs.clear();

    window->btnNew->click();

    EXPECT_TRUE(op.dialogs.isEmpty());
    EXPECT_EQ(window->dbNew.DatabaseName(), "localhost:" + newPath());
}

TEST_F(SelectionTest, WindowIsBusyWhileAHandlerRuns)
{
    bool closed = true;
    op.files = {std::nullopt};
    op.duringMessageBox = [&] {
        closed = window->close();
        window->btnNew->click(); // no second handler meanwhile
    };
    window->btnOld->click();

    EXPECT_FALSE(closed);
    EXPECT_EQ(op.dialogs, (QStringList{askCurrent, "file " + databases.folder()}));
    op.duringMessageBox = nullptr;
    EXPECT_TRUE(window->close());
}
