#pragma once

#include "tests/support/TempDatabase.h"

#include <QProcess>
#include <QString>
#include <QStringList>

namespace faulttest {

// The two databases of an operator's upgrade in a folder of their own,
// DB.FDB and TRONEK_DB_2.0.7.FDB, with the wizard's settings naming the old
// one on localhost; all removed with the object.
class OperatorFolder {
public:
    OperatorFolder(const QString& oldScript, const QString& newScript);
    QString oldPath() const { return databases_.path("DB.FDB"); }
    QString newPath() const { return databases_.path("TRONEK_DB_2.0.7.FDB"); }
    QString configHome() const { return databases_.path("config"); }

private:
    testsupport::DatabaseFolder databases_;
};

// The real wizard program started on such a folder, offscreen, with the
// tests' operator plug-in answering its dialogs (see robot/WizardRobot.cpp).
class WizardProcess {
public:
    WizardProcess(const OperatorFolder& folder, bool pressStart);
    ~WizardProcess(); // kills the program if it still runs

    qint64 pid() const { return process_.processId(); }
    // Waits for a line of the operator plug-in that starts with the prefix.
    bool waitForLine(const QString& prefix, int milliseconds);
    bool waitForEnd(int milliseconds);
    QProcess::ExitStatus exitStatus() const { return process_.exitStatus(); }
    int exitCode() const { return process_.exitCode(); }
    QStringList lines() const { return lines_; }
    QString errorOutput() { return QString::fromUtf8(process_.readAllStandardError()); }

private:
    void readLines();

    QProcess process_;
    QStringList lines_;
    QByteArray partial_;
};

// Rows the program's attachment to the database has inserted so far, as
// the server's monitoring tables tell them; 0 before it attaches.
qint64 rowsInsertedBy(qint64 pid, const QString& connectionName);

} // namespace faulttest
