#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace testsupport {

// SYSDBA's password as the machine's Firebird set-up left it: the
// FB_TEST_PASSWORD or ISC_PASSWORD environment variable, else the
// ISC_PASSWORD line of Debian's SYSDBA.password file.
QString sysdbaPassword();

// The server the tests make their databases on, as a connection name's
// host part: TRONEK_TEST_SERVER ("localhost/3054", say), else "localhost".
QString testServer();
// Its port on 127.0.0.1: the one testServer names, else 3050.
quint16 testServerPort();

// Absolute path of a file in tests/fixtures.
QString fixturePath(const QString& name);

// Reads a UTF-8 script from tests/fixtures.
QString fixtureScript(const QString& name);

// The old database as the fixtures hold it (schema and the sample shop), and
// an empty new one.
QString fixtureOldScript();
QString fixtureNewScript();

// A temporary folder that the local server may write into, for databases
// whose file names matter ("DB.FDB", "TRONEK_DB_2.0.7.FDB"). The databases
// created in it are removed with it.
class DatabaseFolder {
public:
    DatabaseFolder();
    ~DatabaseFolder();
    DatabaseFolder(const DatabaseFolder&) = delete;
    DatabaseFolder& operator=(const DatabaseFolder&) = delete;

    // Creates fileName with page size 8192 and default character set WIN1251
    // and runs the SQL (isql syntax, SET TERM allowed) against it; returns its
    // path. Throws std::runtime_error with isql's output on failure.
    QString create(const QString& fileName, const QString& sql = {});
    QString path(const QString& fileName) const { return folder() + fileName; }
    QString folder() const; // with its separator, as the window gives it

private:
    QTemporaryDir dir_;
    QStringList created_;
};

// A fresh database of a name of its own, made as DatabaseFolder makes them,
// and removed again when the object goes away.
class TempDatabase {
public:
    explicit TempDatabase(const QString& sql = {});
    TempDatabase(const TempDatabase&) = delete;
    TempDatabase& operator=(const TempDatabase&) = delete;

    QString path() const { return path_; }                                // server-side file path
    QString connectionName() const { return testServer() + ':' + path_; } // host ":" path

    // Runs more isql script against the database (committed at the end).
    void runScript(const QString& sql) const;

private:
    DatabaseFolder folder_;
    QString path_;
};

// Another name for a file, which the server opens as the same database: a
// symbolic link; on Windows a hard link (a .lnk file, what QFile::link makes
// there, is no file to the server).
bool linkFile(const QString& target, const QString& link);

// Runs an isql script (UTF-8 text, sent as WIN1251 through the connection's
// character set) as SYSDBA; throws std::runtime_error with isql's output.
void runIsql(const QString& script, const QString& connectionName = {});

} // namespace testsupport
