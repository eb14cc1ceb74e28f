#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace testsupport {

// SYSDBA's password as the machine's Firebird set-up left it: the
// FB_TEST_PASSWORD or ISC_PASSWORD environment variable, else the
// ISC_PASSWORD line of Debian's SYSDBA.password file.
QString sysdbaPassword();

// Absolute path of a file in tests/fixtures.
QString fixturePath(const QString& name);

// Reads a UTF-8 script from tests/fixtures.
QString fixtureScript(const QString& name);

// A fresh database on the local server, created with default character set
// WIN1251 in a temporary folder the server may write, and removed again when
// the object goes away.
class TempDatabase {
public:
    // Creates the database and runs the given SQL (isql syntax, SET TERM
    // allowed) against it. Throws std::runtime_error with isql's output on
    // failure.
    explicit TempDatabase(const QString& sql = {});
    ~TempDatabase();
    TempDatabase(const TempDatabase&) = delete;
    TempDatabase& operator=(const TempDatabase&) = delete;

    QString path() const { return path_; }                          // server-side file path
    QString connectionName() const { return "localhost:" + path_; } // host ":" path

    // Runs more isql script against the database (committed at the end).
    void runScript(const QString& sql) const;

private:
    std::unique_ptr<QTemporaryDir> dir_;
    QString path_;
};

// Runs an isql script (UTF-8 text, sent as WIN1251 through the connection's
// character set) as SYSDBA; throws std::runtime_error with isql's output.
void runIsql(const QString& script, const QString& connectionName = {});

} // namespace testsupport
