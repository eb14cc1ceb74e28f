#include "tests/support/TempDatabase.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QUuid>

#include <stdexcept>

namespace testsupport {

QString sysdbaPassword()
{
    for (const char* name : {"FB_TEST_PASSWORD", "ISC_PASSWORD"}) {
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
    throw std::runtime_error("no SYSDBA password: set FB_TEST_PASSWORD or install firebird3.0-server");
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
    QStringList args{"-q", "-b", "-ch", "UTF8"};
    if (!connectionName.isEmpty())
        args << connectionName;
    isql.start("isql-fb", args);
    if (!isql.waitForStarted(10000))
        throw std::runtime_error("cannot start isql-fb");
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
    QFile::setPermissions(dir_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                              | QFileDevice::ExeOwner | QFileDevice::ReadOther
                              | QFileDevice::WriteOther | QFileDevice::ExeOther
                              | QFileDevice::ReadGroup | QFileDevice::WriteGroup
                              | QFileDevice::ExeGroup);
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

TempDatabase::TempDatabase(const QString& sql)
    : path_(folder_.create(QUuid::createUuid().toString(QUuid::Id128) + ".fdb", sql))
{
}

void TempDatabase::runScript(const QString& sql) const
{
    runIsql(sql, connectionName());
}

} // namespace testsupport
