#include "tests/faults/WizardProcess.h"

#include "db/Database.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "tests/support/Connect.h"
#include "tests/support/TempDatabase.h"
#include "transfer/Transfer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>

#include <stdexcept>

namespace faulttest {

OperatorFolder::OperatorFolder(const QString& oldScript, const QString& newScript)
    : dir_("/tmp/wizard-signal-XXXXXX")
{
    if (!dir_.isValid())
        throw std::runtime_error("cannot make a temporary folder");
    // The server runs as its own user and creates the files.
    QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
            | QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
            | QFile::WriteOther | QFile::ExeOther);
    const QString create = "' PAGE_SIZE 8192 DEFAULT CHARACTER SET WIN1251;\n";
    testsupport::runIsql("CREATE DATABASE 'localhost:" + oldPath() + create + oldScript);
    testsupport::runIsql("CREATE DATABASE 'localhost:" + newPath() + create + newScript);
    QDir().mkpath(configHome() + "/TRONEK");
    QFile settings(configHome() + "/TRONEK/TRONEKv2.conf");
    if (!settings.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the settings file");
    settings.write(("[Connect]\nHost=localhost\nPath=" + oldPath() + "\nLogin=SYSDBA\n").toUtf8());
}

OperatorFolder::~OperatorFolder()
{
    QFile::remove(oldPath());
    QFile::remove(newPath());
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
    while ((end = partial_.indexOf('\n')) >= 0) {
        lines_ << QString::fromUtf8(partial_.left(end));
        partial_.remove(0, end + 1);
    }
}

bool WizardProcess::waitForLine(const QString& prefix, int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    qsizetype seen = 0;
    for (;;) {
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
    db::Database database;
    testsupport::connectTo(database, connectionName);
    db::Transaction reading(database, trOldReadingParams, trOldReadingDefault);
    reading.StartTransaction();
    db::Query query(database, reading, "qryMonitor");
    query.SQL().Add(QStringLiteral(
        "SELECT CAST(COALESCE(SUM(R.MON$RECORD_INSERTS), 0) AS BIGINT) AS INSERTED "
        "FROM MON$ATTACHMENTS A JOIN MON$RECORD_STATS R ON R.MON$STAT_ID = A.MON$STAT_ID "
        "WHERE A.MON$REMOTE_PID = %1")
                        .arg(pid));
    query.Open();
    const qint64 inserted = query.FieldByName("INSERTED").AsVariant().bigInt();
    query.Close();
    reading.Commit();
    return inserted;
}

} // namespace faulttest
