#include "tests/support/CliProcess.h"

#include "tests/support/TempDatabase.h"

#include <QProcess>

#include <stdexcept>
#include <vector>

#ifndef _WIN32
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace clitest {

CliResult runCli(
    const QStringList& arguments, bool withPassword, const QProcessEnvironment& extraEnvironment)
{
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("ISC_PASSWORD"));
    if (withPassword)
        env.insert(QStringLiteral("ISC_PASSWORD"), testsupport::sysdbaPassword());
    env.insert(extraEnvironment);
    program.setProcessEnvironment(env);
    program.setStandardInputFile(QProcess::nullDevice());
    program.start(QStringLiteral(CLI_PROGRAM), arguments);
    if (!program.waitForStarted(60000) || !program.waitForFinished(300000))
        throw std::runtime_error("the command-line program did not run to its end");
    // Windows' text mode writes each line break as CR LF.
    const auto text = [](QByteArray bytes) {
#ifdef _WIN32
        bytes.replace("\r\n", "\n");
#endif
        return QString::fromUtf8(bytes);
    };
    return { program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1,
        text(program.readAllStandardOutput()), text(program.readAllStandardError()) };
}

#ifndef _WIN32
CliResult runOnTerminal(const QStringList& arguments, int columns)
{
    // Everything the child needs is made before the fork.
    const QByteArray program = QByteArrayLiteral(CLI_PROGRAM);
    std::vector<QByteArray> words { program };
    for (const QString& argument : arguments)
        words.push_back(argument.toUtf8());
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const QByteArray password = testsupport::sysdbaPassword().toUtf8();

    winsize size {};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = 24;
    int terminal = -1;
    const pid_t child = forkpty(&terminal, nullptr, nullptr, &size);
    if (child < 0)
        throw std::runtime_error("no pseudo-terminal");
    if (child == 0) {
        termios mode {};
        if (tcgetattr(STDOUT_FILENO, &mode) == 0) {
            mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
            tcsetattr(STDOUT_FILENO, TCSANOW, &mode);
        }
        setenv("ISC_PASSWORD", password.constData(), 1);
        execv(argv[0], argv.data());
        _exit(127);
    }
    QByteArray received;
    char chunk[4096];
    for (ssize_t n; (n = read(terminal, chunk, sizeof chunk)) > 0;)
        received.append(chunk, n); // ends with EIO once the program has gone
    close(terminal);
    int status = 0;
    waitpid(child, &status, 0);
    return { WIFEXITED(status) ? WEXITSTATUS(status) : -1, QString::fromUtf8(received), {} };
}
#endif

QString firstLine(const QString& text)
{
    return text.section(u'\n', 0, 0);
}

QString writtenTo(std::FILE* stream)
{
    std::fflush(stream);
    std::rewind(stream);
    QByteArray bytes;
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, stream)) > 0;)
        bytes.append(chunk, static_cast<qsizetype>(n));
    return QString::fromUtf8(bytes);
}

QStringList shownLines(const QString& received)
{
    QStringList shown;
    for (const QString& written : received.split(u'\n')) {
        QString line;
        qsizetype column = 0;
        for (const QChar ch : written) {
            if (ch == u'\r') {
                column = 0;
                continue;
            }
            if (column < line.size())
                line[column] = ch;
            else
                line.append(ch);
            ++column;
        }
        while (line.endsWith(u' '))
            line.chop(1);
        shown.append(line);
    }
    while (!shown.isEmpty() && shown.constLast().isEmpty())
        shown.removeLast();
    return shown;
}

} // namespace clitest
