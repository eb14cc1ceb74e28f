#include "db/ClientLibrary.h"
#include "db/Error.h"
#include "tests/app/WizardFixture.h"
#include "tests/support/CaseName.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <ostream>

namespace {

struct BadInput {
    const char* name;
    std::function<void(TfrmMain&, const DatabaseFolder&)> spoil;
};

// Names the case in ctest's listing instead of a byte dump.
void PrintTo(const BadInput& input, std::ostream* out)
{
    *out << input.name;
}

// What the server says to an attempt on the same name with the same
// password, made without the window.
QString serverMessage(const QString& databaseName, const QString& password)
{
    db::Database probe;
    probe.setDatabaseName(databaseName);
    probe.Params().Add(db::ConnectItem::UserName, "SYSDBA");
    probe.Params().Add(db::ConnectItem::Password, password);
    try {
        probe.setConnected(true);
    } catch (const db::Error& error) {
        return error.message();
    }
    // Reached when the attempt succeeds; this text then makes the comparison fail with a readable
    // reason.
    return "(the server accepted " + databaseName + ")";
}

} // namespace

class BadInputTest : public ReadyWizardTest, public ::testing::WithParamInterface<BadInput> { };

TEST_P(BadInputTest, FailedConnectionShowsTheServersMessageAndClearsTheSide)
{
    GetParam().spoil(*window, databases);
    const QStringList log = logLines();
    op.files = { std::nullopt };

    button("btnOld")->click();

    ASSERT_EQ(op.dialogs.size(), 3);
    EXPECT_EQ(op.dialogs[2],
        errorBox("Подключение",
            "Не удалось подключиться к серверу\r"
                + serverMessage(window->run().dbOld.DatabaseName(), window->DBPassword)));
    EXPECT_TRUE(lineEdit("edOld")->text().isEmpty());
    EXPECT_FALSE(checkBox("chkOld")->isChecked() || window->run().dbOld.Connected());
    // Nothing else changed.
    EXPECT_EQ(logLines(), log);
    EXPECT_TRUE(checkBox("chkNew")->isChecked() && window->run().dbNew.Connected());
    EXPECT_EQ(lineEdit("edNew")->text(), newPath());
    EXPECT_TRUE(button("btnStart")->isEnabled() && button("btnOld")->isEnabled()
        && button("btnNew")->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Connection, BadInputTest,
    ::testing::Values(BadInput { "UnreachableServer",
                          [](TfrmMain& window, const DatabaseFolder&) {
                              window.ConnectParam.cpHost = "127.0.0.1/1";
                          } },
        BadInput { "WrongPassword",
            [](TfrmMain& window, const DatabaseFolder&) {
                window.DBPassword = "not-" + window.DBPassword;
            } },
        BadInput { "PathMissingOnTheServer",
            [](TfrmMain& window, const DatabaseFolder& databases) {
                child<QLineEdit>(window, "edOld")->setText(databases.path("NOWHERE.FDB"));
            } }),
    testsupport::NameField());

// Without a usable client library (on Windows, where it is looked for at
// run time; the Windows leg runs this with the library disabled) each side's
// connection box names the files looked for and the places, and the window
// stays usable.
TEST_F(ConnectedWizardTest, WithoutTheClientLibraryEachConnectionBoxSaysWhatWasLookedFor)
{
    const QString problem = db::clientLibraryProblem();
    if (problem.isEmpty())
        GTEST_SKIP() << "the client library is there";
    start();

    const QString box = errorBox("Подключение",
        "Не удалось подключиться к серверу\r"
            + QString(problem).replace(u'\n', QStringLiteral("\r\n")));
    EXPECT_EQ(op.dialogs,
        (QStringList {
            infoBox("Обновление", "Необходимо выполнить перенос данных."), "password", box, box }));
    EXPECT_TRUE(problem.contains("gds32.dll") && problem.contains("fbclient.dll"))
        << problem.toStdString();
    EXPECT_FALSE(checkBox("chkOld")->isChecked() || checkBox("chkNew")->isChecked());
    EXPECT_TRUE(button("btnStart")->isEnabled() && button("btnOld")->isEnabled()
        && button("btnNew")->isEnabled());
}
