/*
 * Prepares a folder with two databases and settings, runs the wizard on it as a separate process,
 * and collects what the process prints. The folder must outlive the process, whose environment
 * points into it. Output is read only inside the two wait methods; rowsInsertedBy follows a run
 * from the server's side, by process id.
 */
#include "tests/faults/WizardProcess.h"

#include "tests/support/Rows.h"
#include "tests/support/TempDatabase.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>

#include <stdexcept>

namespace faulttest {

OperatorFolder::OperatorFolder(const QString& oldScript, const QString& newScript)
{
    databases_.create("DB.FDB", oldScript);
    databases_.create("TRONEK_DB_2.0.7.FDB", newScript);
    QDir().mkpath(configHome() + "/TRONEK");
    // Closed, and so flushed, when the constructor ends, before a WizardProcess can be given the
    // folder.
    QFile settings(configHome() + "/TRONEK/TRONEKv2.conf");
    if (!settings.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the settings file");
    settings.write((
        "[Connect]\nHost=" + testsupport::testServer() + "\nPath=" + oldPath() + "\nLogin=SYSDBA\n")
                       .toUtf8());
}

WizardProcess::WizardProcess(const OperatorFolder& folder, bool pressStart)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QT_PLUGIN_PATH", WIZARD_ROBOT_PLUGIN_DIR);
    env.insert("QT_QPA_GENERIC_PLUGINS", "wizardrobot");
    env.insert("XDG_CONFIG_HOME", folder.configHome());
    // Through the environment, never the command line, where ps shows it.
    env.insert("FB_TEST_PASSWORD", testsupport::sysdbaPassword());
    env.insert("WIZARD_ROBOT_START", pressStart ? "1" : "0");
    process_.setProcessEnvironment(env);
    process_.start(WIZARD_PROGRAM, {});
    if (!process_.waitForStarted(10000))
        throw std::runtime_error("cannot start the wizard");
}

WizardProcess::~WizardProcess()
{
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(10000);
    }
}

void WizardProcess::readLines()
{
    partial_ += process_.readAllStandardOutput();
    qsizetype end = 0;
    // Only whole lines are decoded, as a read may end inside a UTF-8 character. Of "starting\nbo",
    // one line is taken and "bo" waits for the next read.
    while ((end = partial_.indexOf('\n')) >= 0) {
        lines_ << QString::fromUtf8(partial_.left(end));
        partial_.remove(0, end + 1);
    }
}

bool WizardProcess::waitForLine(const QString& prefix, int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    // Starts at the first line on each call, so a line that arrived during an earlier wait still
    // matches.
    qsizetype seen = 0;
    for (;;) {
        // Reading comes before the state test, so lines printed just before the program ended are
        // still found.
        readLines();
        for (; seen < lines_.size(); ++seen) {
            if (lines_[seen].startsWith(prefix))
                return true;
        }
        if (deadline.hasExpired() || process_.state() == QProcess::NotRunning)
            return false;
        process_.waitForReadyRead(100);
    }
}

bool WizardProcess::waitForEnd(int milliseconds)
{
    const bool ended = process_.waitForFinished(milliseconds);
    readLines();
    return ended;
}

qint64 rowsInsertedBy(qint64 pid, const QString& connectionName)
{
    // SUM over no rows is NULL, which COALESCE turns into 0; the aggregate yields one row even
    // then, as single() expects.
    return testsupport::readRows(connectionName,
        QStringLiteral(
            "SELECT CAST(COALESCE(SUM(R.MON$RECORD_INSERTS), 0) AS BIGINT) "
            "FROM MON$ATTACHMENTS A JOIN MON$RECORD_STATS R ON R.MON$STAT_ID = A.MON$STAT_ID "
            "WHERE A.MON$REMOTE_PID = %1")
            .arg(pid))
        .single()
        .bigInt();
}

} // namespace faulttest
