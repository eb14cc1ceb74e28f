#include "app/ConnectParam.h"
#include "db/Error.h"
#include "tests/app/WizardFixture.h"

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
QString serverMessage(const QString& databaseName)
{
    db::Database probe;
    probe.setDatabaseName(databaseName);
    probe.Params().Add("password=" + DBPassword);
    try {
        probe.setConnected(true);
    } catch (const db::Error& error) {
        return error.message();
    }
    return "(the server accepted " + databaseName + ")";
}

} // namespace

class BadInputTest : public ReadyWizardTest, public ::testing::WithParamInterface<BadInput> { };

TEST_P(BadInputTest, FailedConnectionShowsTheServersMessageAndClearsTheSide)
{
    GetParam().spoil(*window, databases);
    const QStringList log = logLines();
    op.files = {std::nullopt};

    window->btnOld->click();

    ASSERT_EQ(op.dialogs.size(), 3);
    EXPECT_EQ(op.dialogs[2], errorBox("Подключение", "Не удалось подключиться к серверу\r"
                                                        + serverMessage(window->dbOld.DatabaseName())));
    EXPECT_TRUE(window->edOld->text().isEmpty());
    EXPECT_FALSE(window->chkOld->isChecked() || window->dbOld.Connected());
    // Nothing else changed.
    EXPECT_EQ(logLines(), log);
    EXPECT_TRUE(window->chkNew->isChecked() && window->dbNew.Connected());
    EXPECT_EQ(window->edNew->text(), newPath());
    EXPECT_TRUE(window->btnStart->isEnabled() && window->btnOld->isEnabled()
                && window->btnNew->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Connection, BadInputTest,
    ::testing::Values(
        BadInput{"UnreachableServer",
                 [](TfrmMain&, const DatabaseFolder&) { ConnectParam.cpHost = "127.0.0.1/1"; }},
        BadInput{"WrongPassword",
                 [](TfrmMain&, const DatabaseFolder&) { DBPassword = "not-" + DBPassword; }},
        BadInput{"PathMissingOnTheServer",
                 [](TfrmMain& window, const DatabaseFolder& databases) {
                     window.edOld->setText(databases.path("NOWHERE.FDB"));
                 }}),
    [](const ::testing::TestParamInfo<BadInput>& param) { return std::string(param.param.name); });
