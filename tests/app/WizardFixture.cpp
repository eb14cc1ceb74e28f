/*
 * Builds the window's surroundings in layers: a settings folder of its own, then the database pair
 * with settings and a password, then the started window. The order matters because constructing
 * the window already runs the start-up sequence, which reads what the earlier layers prepared.
 * Tear-down goes the other way, window first.
 */
#include "tests/app/WizardFixture.h"

#include "log/LogView.h"
#include "tests/support/TempDatabase.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>

void WizardTest::SetUp()
{
    ASSERT_TRUE(configHome_.isValid());
    savedConfigHome_ = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", configHome_.path().toLocal8Bit());
}

void WizardTest::TearDown()
{
    window.reset(); // closes the connections before the databases go
    // A termination the window queued must not end a later test's loop.
    QCoreApplication::removePostedEvents(qApp, QEvent::MetaCall);
    qputenv("XDG_CONFIG_HOME", savedConfigHome_);
}

QString WizardTest::settingsFile() const
{
    return configHome_.filePath("TRONEK/TRONEKv2.conf");
}

void WizardTest::writeSettings(const QByteArray& content)
{
    // QFile does not create missing folders, so the file's folder has to be made first.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(settingsFile()).path()));
    QFile file(settingsFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

void WizardTest::writeSettings(const QString& host, const QString& path)
{
    writeSettings(("[Connect]\nHost=" + host + "\nPort=3050\nPath=" + path + "\nLogin=admin\n").toUtf8());
}

TfrmMain& WizardTest::start()
{
    window = std::make_unique<TfrmMain>(op);
    return *window;
}

QStringList WizardTest::logLines() const
{
    // Strips one bracketed stamp and the two spaces after it: "[12:00:00]  done" becomes "done".
    static const QRegularExpression stamp(QStringLiteral("^\\[[^\\]]*\\]  "));
    QStringList lines = logView("memLog")->toPlainText().split(u'\n');
    // Splitting an empty text gives one empty string, which would otherwise count as a log line.
    if (lines == QStringList{QString()})
        return {};
    for (QString& line : lines)
        line.remove(stamp);
    return lines;
}

int WizardTest::runMessageLoop()
{
    // Posted from inside the loop, the sentinel waits for the loop's second
    // round: a termination queued before the loop began ends the first.
    QMetaObject::invokeMethod(
        qApp,
        [] {
            QMetaObject::invokeMethod(
                qApp, [] { QCoreApplication::exit(7); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
    // A termination already queued makes this return 0 before the inner exit(7) has its turn; with
    // none queued, the second round returns 7.
    const int result = QCoreApplication::exec();
    QCoreApplication::removePostedEvents(qApp, QEvent::MetaCall); // the sentinel, if left
    return result;
}

void ConnectedWizardTest::SetUp()
{
    WizardTest::SetUp();
    databases.create("DB.FDB", oldScript());
    databases.create("TRONEK_DB_2.0.7.FDB", newScript());
    writeSettings("localhost", oldPath());
    // One answer only: a second password dialog would fail the test.
    op.passwords.push_back(testsupport::sysdbaPassword());
}

void ReadyWizardTest::SetUp()
{
    ConnectedWizardTest::SetUp();
    // A fatal assertion leaves just the function it stands in, so the base set-up's failure must
    // be checked here before the window is created.
    if (HasFatalFailure())
        return;
    start();
    ASSERT_TRUE(checkBox("chkOld")->isChecked() && checkBox("chkNew")->isChecked()) << op.dialogs.join('\n').toStdString();
    op.dialogs.clear();
}

int passwordLines(const db::Database& database)
{
    int count = 0;
    for (int i = 0; i < database.Params().Count(); ++i)
        count += database.Params()[i].item == db::ConnectItem::Password ? 1 : 0;
    return count;
}
