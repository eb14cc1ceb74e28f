#include "tests/support/TempDatabase.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QUuid>

#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#include <sddl.h>
#endif

namespace testsupport {

namespace {

// Under Wine the Linux server takes the folder's Unix path: the same path
// without Wine's drive letter of the root (Z:), which the test programs,
// started from a folder on that drive, also open as it stands.
QString serverSide(const QString& folder)
{
#ifdef _WIN32
    static const bool underWine
        = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    if (underWine && folder.size() > 2 && folder.at(1) == u':' && folder.at(2) == u'/')
        return folder.mid(2);
#endif
    return folder;
}

} // namespace

QString sysdbaPassword()
{
    for (const char* name : { "FB_TEST_PASSWORD", "ISC_PASSWORD" }) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty())
            return value;
    }
    QFile file("/etc/firebird/3.0/SYSDBA.password");
    if (file.open(QIODevice::ReadOnly)) {
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine()).trimmed();
            if (line.startsWith("ISC_PASSWORD=")) {
                QString value = line.mid(13);
                if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
                    value = value.mid(1, value.size() - 2);
                return value;
            }
        }
    }
    throw std::runtime_error(
        "no SYSDBA password: set FB_TEST_PASSWORD or install firebird3.0-server");
}

QString testServer()
{
    const QString server = qEnvironmentVariable("TRONEK_TEST_SERVER");
    return server.isEmpty() ? QStringLiteral("localhost") : server;
}

quint16 testServerPort()
{
    const QString server = testServer();
    const qsizetype slash = server.indexOf('/');
    bool isNumber = false;
    const uint port = slash < 0 ? 0 : server.mid(slash + 1).toUInt(&isNumber);
    return isNumber && port > 0 && port < 65536 ? static_cast<quint16>(port) : 3050;
}

QString fixturePath(const QString& name)
{
    return QStringLiteral(FIXTURE_DIR "/") + name;
}

QString fixtureScript(const QString& name)
{
    QFile file(fixturePath(name));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read fixture " + name.toStdString());
    return QString::fromUtf8(file.readAll());
}

QString fixtureOldScript()
{
    // The schema must come before the data that fills its tables; the newline keeps the two
    // scripts from running together.
    return fixtureScript("schema_2_0_6.sql") + "\n" + fixtureScript("data_2_0_6.sql");
}

QString fixtureNewScript()
{
    return fixtureScript("schema_2_0_7.sql");
}

void runIsql(const QString& script, const QString& connectionName)
{
    QProcess isql;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ISC_USER", "SYSDBA");
    env.insert("ISC_PASSWORD", sysdbaPassword()); // not on the command line, where ps shows it
    isql.setProcessEnvironment(env);
    isql.setProcessChannelMode(QProcess::MergedChannels);
    QStringList args { "-q", "-b", "-ch", "UTF8" };
    if (!connectionName.isEmpty())
        args << connectionName;
    // Under Wine on a loaded machine a process can take seconds to start,
    // and a start now and then fails outright: it is tried again.
    bool started = false;
    for (int tries = 0; tries < 3 && !started; ++tries) {
        isql.start("isql-fb", args);
        started = isql.waitForStarted(60000);
    }
    if (!started)
        throw std::runtime_error("cannot start isql-fb: " + isql.errorString().toStdString());
    isql.write(script.toUtf8());
    isql.write("\nCOMMIT;\n");
    isql.closeWriteChannel();
    isql.waitForFinished(120000);
    const QByteArray output = isql.readAll();
    if (isql.exitStatus() != QProcess::NormalExit || isql.exitCode() != 0)
        throw std::runtime_error("isql-fb failed: " + output.toStdString());
}

DatabaseFolder::DatabaseFolder()
    : dir_("/tmp/wizard-test-XXXXXX")
{
    if (!dir_.isValid())
        throw std::runtime_error("cannot make a temporary folder");
        // The server runs as its own user and must be able to create the files.
#ifdef _WIN32
    // Windows keeps access in the folder's access list (Wine turns it into
    // the Unix mode): full control for everyone.
    PSECURITY_DESCRIPTOR open = nullptr;
    if (ConvertStringSecurityDescriptorToSecurityDescriptorW(
            L"D:(A;OICI;GA;;;WD)", SDDL_REVISION_1, &open, nullptr)) {
        SetFileSecurityW(
            reinterpret_cast<const wchar_t*>(dir_.path().utf16()), DACL_SECURITY_INFORMATION, open);
        LocalFree(open);
    }
#endif
    QFile::setPermissions(dir_.path(),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther
            | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup);
}

QString DatabaseFolder::folder() const
{
    return serverSide(dir_.path()) + '/';
}

DatabaseFolder::~DatabaseFolder()
{
    // The server closes a file when its last attachment ends, so only
    // detached databases are removed cleanly.
    for (const QString& fileName : created_)
        QFile::remove(path(fileName));
}

QString DatabaseFolder::create(const QString& fileName, const QString& sql)
{
    created_ << fileName;
    runIsql("CREATE DATABASE '" + testServer() + ':' + path(fileName)
        + "' PAGE_SIZE 8192 DEFAULT CHARACTER SET WIN1251;\n" + sql);
    return path(fileName);
}

// folder_ is declared before path_ and so is ready here; if create throws, it is still cleaned up.
// Id128 gives 32 hex digits without braces or hyphens.
TempDatabase::TempDatabase(const QString& sql)
    : path_(folder_.create(QUuid::createUuid().toString(QUuid::Id128) + ".fdb", sql))
{
}

void TempDatabase::runScript(const QString& sql) const
{
    runIsql(sql, connectionName());
}

bool linkFile(const QString& target, const QString& link)
{
#ifdef _WIN32
    return CreateHardLinkW(reinterpret_cast<const wchar_t*>(link.utf16()),
               reinterpret_cast<const wchar_t*>(target.utf16()), nullptr)
        != 0;
#else
    return QFile::link(target, link);
#endif
}

} // namespace testsupport
