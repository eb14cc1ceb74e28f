/*
 * Runs the real window against settings reset for each test and a scripted operator. SetUp
 * prepares the settings store, the test writes its settings and calls start, and TearDown destroys
 * the window before it restores the environment. The derived fixtures add to this in layers: one
 * creates a database pair with matching settings and a password, the next starts the window and
 * requires both sides to be connected. On Windows the same INI text is turned into registry
 * values, so a test is written once for both stores.
 */
#include "tests/app/WizardFixture.h"

#include "log/LogView.h"
#include "tests/support/TempDatabase.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>

#ifdef _WIN32
#include <windows.h>

namespace {

// The key the window reads; the tests run in an account (a Wine prefix) of
// their own, whose settings they replace.
const wchar_t* const connectKey = L"Software\\TRONEK\\TRONEKv2\\Connect";

void setRegistryValue(const QString& name, DWORD type, const void* data, DWORD size)
{
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, connectKey,
                  reinterpret_cast<const wchar_t*>(name.utf16()), type, data, size),
        ERROR_SUCCESS);
}

void setRegistryText(const QString& name, const QString& value)
{
    // The size is in bytes and includes the closing NUL: "abc" gives (3 + 1) * 2 = 8.
    setRegistryValue(
        name, REG_SZ, value.utf16(), static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

} // namespace
#endif

void WizardTest::SetUp()
{
    ASSERT_TRUE(configHome_.isValid());
    savedConfigHome_ = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", configHome_.path().toLocal8Bit());
#ifdef _WIN32
    // The results are not checked, because the key need not exist; what matters is that no earlier
    // test's values remain.
    RegDeleteTreeW(HKEY_CURRENT_USER, connectKey);
    RegDeleteKeyW(HKEY_CURRENT_USER, connectKey);
#endif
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
#ifdef _WIN32
    bool inConnect = false;
    for (const QByteArray& raw : content.split('\n')) {
        const QString line = QString::fromUtf8(raw).remove(u'\r');
        // Each section header switches inConnect on or off, so values of other sections are
        // skipped. A value keeps any further "=": "Path=a=b" is stored as "a=b" under "Path".
        if (line.startsWith(u'['))
            inConnect = line.compare(QLatin1String("[Connect]"), Qt::CaseInsensitive) == 0;
        else if (inConnect && line.contains(u'='))
            setRegistryText(line.section(u'=', 0, 0), line.section(u'=', 1));
    }
    return;
#endif
    ASSERT_TRUE(QDir().mkpath(QFileInfo(settingsFile()).path()));
    QFile file(settingsFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

void WizardTest::writeSettings(const QString& host, const QString& path)
{
    writeSettings(
        ("[Connect]\nHost=" + host + "\nPort=3050\nPath=" + path + "\nLogin=admin\n").toUtf8());
}

void WizardTest::writeSettingsWithPathOfNoText()
{
#ifdef _WIN32
    writeSettings(QByteArray("[Connect]\nHost=localhost\nPort=3050\nLogin=admin\n"));
    const DWORD number = 7;
    // The type makes the value unreadable as text: ReadString accepts a value that is not empty
    // only as REG_SZ or REG_EXPAND_SZ.
    setRegistryValue(QStringLiteral("Path"), REG_DWORD, &number, sizeof number);
#else
    // C4 opens a two-byte UTF-8 sequence and C1 cannot continue it, so the path does not decode.
    writeSettings(QByteArray(
        "[Connect]\nHost=localhost\nPort=3050\nPath=C:\\base\\\xC4\xC1.FDB\nLogin=admin\n"));
#endif
}

bool WizardTest::settingsStoreExists() const
{
#ifdef _WIN32
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, connectKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
#else
    return QFileInfo(settingsFile()).isFile();
#endif
}

bool WizardTest::settingsStoreEmpty() const
{
#ifdef _WIN32
    HKEY key = nullptr;
    DWORD values = 0;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, connectKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr,
        nullptr, nullptr, nullptr);
    RegCloseKey(key);
    return values == 0;
#else
    return QFileInfo(settingsFile()).size() == 0;
#endif
}

TfrmMain& WizardTest::start()
{
    window = std::make_unique<TfrmMain>(op);
    return *window;
}

QStringList WizardTest::logLines() const
{
    // Strips one leading bracketed stamp and the two spaces after it: "[10:00]  Done" becomes
    // "Done". A line without a stamp stays as it is.
    static const QRegularExpression stamp(QStringLiteral("^\\[[^\\]]*\\]  "));
    QStringList lines = logView("memLog")->toPlainText().split(u'\n');
    // Splitting an empty text gives one empty string, which would otherwise count as a log line.
    if (lines == QStringList { QString() })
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
    const int result = QCoreApplication::exec();
    // A leftover exit(7) would end the next loop that runs, and with the wrong code.
    QCoreApplication::removePostedEvents(qApp, QEvent::MetaCall); // the sentinel, if left
    return result;
}

void ConnectedWizardTest::SetUp()
{
    // The base goes first: on Windows it deletes the settings key, so settings written before it
    // would be lost.
    WizardTest::SetUp();
    databases.create("DB.FDB", oldScript());
    databases.create("TRONEK_DB_2.0.7.FDB", newScript());
    writeSettings("localhost", oldPath());
    // There is one answer only, so a second password dialog fails the test.
    op.passwords.push_back(testsupport::sysdbaPassword());
}

void ReadyWizardTest::SetUp()
{
    ConnectedWizardTest::SetUp();
    // A fatal assertion in the base SetUp returns only from the function it stands in, so without
    // this test the window would start on an incomplete setup.
    if (HasFatalFailure())
        return;
    start();
    // On failure the dialogs recorded so far are printed, since an error box among them can tell
    // why a side did not connect.
    ASSERT_TRUE(checkBox("chkOld")->isChecked() && checkBox("chkNew")->isChecked())
        << op.dialogs.join('\n').toStdString();
    op.dialogs.clear();
}

int passwordLines(const db::Database& database)
{
    int count = 0;
    for (int i = 0; i < database.Params().Count(); ++i)
        count += database.Params()[i].item == db::ConnectItem::Password ? 1 : 0;
    return count;
}
