// The Firebird server killed while a run copies rows: the run ends through
// its failure path or the general error handler, and once the server is back
// the new database holds nothing of the run and validates clean.
//
// Which process is killed: the server that scripts/setup.sh started through
// Debian's init script, whose guardian (fbguard -forever) writes the
// server's pid into /run/firebird3.0/firebird.pid and starts the server
// anew when it dies. The test reads that pid, checks that it is the
// guardian's /usr/sbin/firebird, kills it, and waits for the guardian's new
// server; should none come, it starts one through the same init script.
// Every other connection to the server is lost with it, so ctest runs this
// test alone (RUN_SERIAL). POSIX only.

#include "tests/support/NewDatabaseState.h"
#include "tests/support/TransferHarness.h"

#include "db/Error.h"
#include "transfer/RunContext.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpSocket>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <iostream>
#include <sys/types.h>

using testsupport::NewDatabaseState;
using testsupport::newDatabaseState;
using testsupport::rowCount;
using transfertest::RecordingWindow;

namespace {

const QString serverPidFile = "/run/firebird3.0/firebird.pid";
const QString serverProgram = "/usr/sbin/firebird";
const QString guardianProgram = "/usr/sbin/fbguard";

QString programOf(qint64 pid)
{
    return QFileInfo(QString("/proc/%1/exe").arg(pid)).symLinkTarget();
}

qint64 parentOf(qint64 pid)
{
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    // "pid (name) state ppid ...": the name may hold blanks, not ")".
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() : 0;
}

// The guardian's server as its pid file names it; 0 when it is not that.
qint64 guardedServerPid()
{
    QFile file(serverPidFile);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const qint64 pid = file.readAll().trimmed().toLongLong();
    if (pid <= 0 || programOf(pid) != serverProgram || programOf(parentOf(pid)) != guardianProgram)
        return 0;
    return pid;
}

bool serverListens()
{
    QTcpSocket socket;
    socket.connectToHost("127.0.0.1", 3050);
    return socket.waitForConnected(1000);
}

bool waitForServer(int seconds)
{
    for (int i = 0; i < seconds * 5; ++i) {
        if (serverListens() && guardedServerPid() != 0)
            return true;
        QThread::msleep(200);
    }
    return false;
}

void killServer(qint64 pid)
{
    ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
    // The run's next call must meet a dead server, not a dying one.
    for (int i = 0; i < 100 && QFileInfo::exists(QString("/proc/%1/exe").arg(pid))
         && programOf(pid) == serverProgram;
         ++i)
        QThread::msleep(50);
}

// Kills the server when the run logs the chosen line.
class KillingLog : public LogSink {
public:
    explicit KillingLog(QString killAt)
        : killAt_(std::move(killAt))
    {
    }
    QTime timeOfDay() const override { return {}; }
    void AddLog(const QString& text, std::uint8_t, QTime) override
    {
        lines.push_back(text);
        if (text == killAt_ && seenTable_ && killedPid == 0) {
            killedPid = guardedServerPid();
            if (killedPid != 0)
                killServer(killedPid);
        }
        if (text == "Подготовка таблицы TDOCUMCONTENT")
            seenTable_ = true;
    }
    QStringList lines;
    qint64 killedPid = 0;

private:
    QString killAt_;
    bool seenTable_ = false;
};

QString validationReport(const testsupport::TempDatabase& file)
{
    QProcess gfix;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ISC_USER", "SYSDBA");
    env.insert("ISC_PASSWORD", testsupport::sysdbaPassword());
    gfix.setProcessEnvironment(env);
    gfix.setProcessChannelMode(QProcess::MergedChannels);
    gfix.start("gfix", { "-v", "-full", file.connectionName() });
    if (!gfix.waitForFinished(120000))
        return "gfix did not finish";
    const QString output = QString::fromLocal8Bit(gfix.readAll()).trimmed();
    if (gfix.exitStatus() != QProcess::NormalExit || gfix.exitCode() != 0)
        return "gfix failed: " + output;
    return output;
}

TEST(ServerKilled, MidRunLeavesTheNewDatabaseEmptyAndSound)
{
    if (guardedServerPid() == 0 || ::kill(static_cast<pid_t>(guardedServerPid()), 0) != 0)
        GTEST_SKIP() << "no guardian's server to kill here (" << serverPidFile.toStdString()
                     << ", or not allowed to signal it)";
    testsupport::TempDatabase oldFile(testsupport::fixtureOldScript());
    testsupport::TempDatabase newFile(testsupport::fixtureNewScript());
    const NewDatabaseState before = newDatabaseState(newFile);

    KillingLog log("Перенос записи: 3");
    RecordingWindow window;
    bool unhandled = false;
    {
        RunContext run;
        Transfer transfer(run.objects(), log, window);
        testsupport::connectTo(run.dbOld, oldFile);
        testsupport::connectTo(run.dbNew, newFile);
        try {
            transfer.btnStartClick();
        } catch (const std::exception&) {
            unhandled = true; // the general error handler's: the rollback failed too
        }
    }
    const bool back = waitForServer(60);
    if (!back) {
        QProcess::execute("/etc/init.d/firebird3.0", { "start" });
        ASSERT_TRUE(waitForServer(60)) << "the server did not come back";
    }

    ASSERT_NE(log.killedPid, 0) << "the run never reached the line to kill the server at";
    std::cout << "server " << log.killedPid << " killed at \"" << log.lines.last().toStdString()
              << "\" (the run's last line), now " << guardedServerPid() << ", the run ended "
              << (unhandled ? "in the general error handler" : "through its failure path") << '\n';
    EXPECT_NE(log.lines.last(), "ОПЕРАЦИЯ УСПЕШНО ЗАВЕРШЕНА!");
    EXPECT_TRUE(unhandled || log.lines.last() == "Критичечкая ошибка")
        << log.lines.last().toStdString();
    const NewDatabaseState after = newDatabaseState(newFile);
    EXPECT_TRUE(after == before) << rowCount(after) << " rows after, " << rowCount(before)
                                 << " before";
    EXPECT_EQ(validationReport(newFile), "");
    EXPECT_EQ(validationReport(oldFile), "");
}

} // namespace
