/*
 * Runs the command-line program as a child process with a controlled environment, waits for its
 * end, and returns its exit code and both output streams as text.
 */
#include "tests/cli/CliProcess.h"

#include "tests/support/TempDatabase.h"

#include <QProcess>

#include <stdexcept>

namespace clitest {

CliResult runCli(const QStringList& arguments, bool withPassword,
    const QProcessEnvironment& extraEnvironment)
{
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A password inherited from the tests' own environment would spoil the runs meant to have
    // none.
    env.remove(QStringLiteral("ISC_PASSWORD"));
    if (withPassword)
        env.insert(QStringLiteral("ISC_PASSWORD"), testsupport::sysdbaPassword());
    env.insert(extraEnvironment);
    program.setProcessEnvironment(env);
    program.setStandardInputFile(QProcess::nullDevice());
    program.start(QStringLiteral(CLI_PROGRAM), arguments);
    if (!program.waitForStarted(10000) || !program.waitForFinished(300000))
        throw std::runtime_error("the command-line program did not run to its end");
    // A crashed program has no meaningful exit code, so -1 stands for that.
    return { program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1,
        QString::fromUtf8(program.readAllStandardOutput()),
        QString::fromUtf8(program.readAllStandardError()) };
}

QString firstLine(const QString& text)
{
    return text.section(u'\n', 0, 0);
}

} // namespace clitest
