/*
 * Runs the window's start-up against different settings and operator answers. The order is: log
 * the start, read the settings, announce the transfer, ask for the password, log the settings as
 * loaded, then connect the current side and after it the new one. Settings and queued answers must
 * be ready before start(); afterwards op.dialogs, the log and ConnectParam show how far it got,
 * and runMessageLoop whether the program goes on.
 */
#include "tests/app/WizardFixture.h"
#include "tests/support/TempDatabase.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLineEdit>

namespace {

const QString started = QStringLiteral("Программа запущена");
const QString loaded = QStringLiteral("Параметры подключения загружены");
const QString transferDue = infoBox("Обновление", "Необходимо выполнить перенос данных.");

} // namespace

TEST_F(WizardTest, WithoutSettingsFileCreatesItEmptyAndAsksForBothDatabases)
{
    op.passwords = { QStringLiteral("secret") };
    op.files = { std::nullopt, std::nullopt };
    start();

    EXPECT_TRUE(settingsStoreExists());
    EXPECT_TRUE(settingsStoreEmpty());
    EXPECT_TRUE(window->ConnectParam.cpHost.isEmpty() && window->ConnectParam.cpPort.isEmpty()
        && window->ConnectParam.cpPath.isEmpty() && window->ConnectParam.cpLogin.isEmpty());
    EXPECT_EQ(window->DBPassword, "secret");
    // An empty cpPath: the current side has no candidate and no starting
    // folder; the new side's candidate is the bare file name.
    ASSERT_EQ(op.dialogs.size(), 8) << op.dialogs.join('\n').toStdString();
    EXPECT_EQ(op.dialogs.mid(0, 4),
        (QStringList { transferDue, "password",
            infoBox("Подключение", "Необходимо указать путь к текущей БД"), "file " }));
    EXPECT_TRUE(
        op.dialogs[4].startsWith(errorBox("Подключение", "Не удалось подключиться к серверу\r")));
    EXPECT_EQ(op.dialogs.mid(5, 2),
        (QStringList { infoBox("Подключение", "Необходимо указать путь к новой БД"), "file " }));
    EXPECT_TRUE(
        op.dialogs[7].startsWith(errorBox("Подключение", "Не удалось подключиться к серверу\r")));
    // The name is host, colon, path; with host and path empty only the colon is left.
    EXPECT_EQ(window->run().dbOld.DatabaseName(), ":");
    EXPECT_EQ(window->run().dbNew.DatabaseName(), ":TRONEK_DB_2.0.7.FDB");
    EXPECT_EQ(logLines(), (QStringList { started, loaded }));
    EXPECT_FALSE(checkBox("chkOld")->isChecked() || checkBox("chkNew")->isChecked());
    EXPECT_FALSE(window->terminationRequested());
    // The loop gives 7 when the start-up asked for no end; after a refused password it gives 0.
    EXPECT_EQ(runMessageLoop(), 7);
}

TEST_F(WizardTest, ValueThatIsNoTextStopsStartUpThroughTheGeneralErrorHandler)
{
    writeSettingsWithPathOfNoText();
    start();

    // The caption is the program's name: this test program's.
    EXPECT_EQ(op.dialogs, QStringList { errorBox("test_app", "Invalid data type for 'Path'") });
    // The fields read before the bad one keep their values.
    EXPECT_EQ(window->ConnectParam.cpHost, "localhost");
    EXPECT_EQ(window->ConnectParam.cpPort, "3050");
    EXPECT_TRUE(window->ConnectParam.cpPath.isEmpty() && window->ConnectParam.cpLogin.isEmpty());
    EXPECT_TRUE(window->DBPassword.isEmpty());
    // The line about loaded parameters is missing because the exception left the start-up before
    // it.
    EXPECT_EQ(logLines(), QStringList { started });
    EXPECT_FALSE(window->run().dbOld.Connected() || window->run().dbNew.Connected());
    EXPECT_FALSE(checkBox("chkOld")->isChecked() || checkBox("chkNew")->isChecked());
    EXPECT_FALSE(window->terminationRequested()); // the window opens all the same
}

TEST_F(WizardTest, RefusedOrEmptyPasswordEndsTheProgramWhenTheLoopBegins)
{
    for (const std::optional<QString>& answer :
        { std::optional<QString>(), std::optional<QString>("") }) {
        SCOPED_TRACE(answer ? "OK on an empty entry" : "Cancel");
        op.dialogs.clear();
        op.passwords = { answer };
        start();

        EXPECT_EQ(op.dialogs, (QStringList { transferDue, "password" }));
        EXPECT_EQ(logLines(), QStringList { started });
        EXPECT_TRUE(window->terminationRequested());
        EXPECT_EQ(runMessageLoop(), 0);
        EXPECT_TRUE(settingsStoreExists()); // the store stays created
        // Each round's window is destroyed here, so the next start() begins without one.
        window.reset();
    }
}

TEST_F(WizardTest, SettingsAreReadVerbatim)
{
    // The [Other] section is passed over. A space before the equals sign does not belong to the
    // key, but one after it belongs to the value. Login is split at its first equals sign, with \n
    // and the quotes left as typed, and the second Host does not replace the first.
    writeSettings(QByteArray("; the retail application's settings\r\n"
                             "[Other]\r\nPath=wrong\r\n"
                             "[connect]\r\n"
                             "Host = server, main\r\n"
                             "path=C:\\Program Files\\ТРОНЕК\\DB.FDB\r\n"
                             "Port=\r\n"
                             "Login=a=b \\n \"q\"\r\n"
                             "Host=second\r\n"));
    // Cancel ends the start-up before any connection is tried; the settings have been read by
    // then.
    op.passwords = { std::nullopt };
    start();

    EXPECT_EQ(window->ConnectParam.cpHost, " server, main");
    EXPECT_EQ(window->ConnectParam.cpPath, "C:\\Program Files\\ТРОНЕК\\DB.FDB");
    EXPECT_EQ(window->ConnectParam.cpPort, "");
    EXPECT_EQ(window->ConnectParam.cpLogin, "a=b \\n \"q\"");
    EXPECT_EQ(op.dialogs, (QStringList { transferDue, "password" }));
}

TEST_F(ConnectedWizardTest, StartUpConnectsBothDatabasesBesideEachOtherWithoutAsking)
{
    start();

    // Both candidates exist, so neither side asks for a file. cpPath gives only the old file; the
    // new one is looked for in the same folder.
    EXPECT_EQ(op.dialogs, (QStringList { transferDue, "password" }));
    EXPECT_EQ(logLines(), (QStringList { started, loaded }));
    EXPECT_EQ(window->ConnectParam.cpHost, "localhost");
    EXPECT_EQ(window->ConnectParam.cpPath, oldPath());
    EXPECT_TRUE(window->run().dbOld.Connected() && window->run().dbNew.Connected());
    EXPECT_EQ(window->run().dbOld.DatabaseName(), "localhost:" + oldPath());
    EXPECT_EQ(window->run().dbNew.DatabaseName(), "localhost:" + newPath());
    EXPECT_EQ(lineEdit("edOld")->text(), oldPath());
    EXPECT_EQ(lineEdit("edNew")->text(), newPath());
    EXPECT_TRUE(checkBox("chkOld")->isChecked() && checkBox("chkNew")->isChecked());
    EXPECT_EQ(runMessageLoop(), 7);
}
