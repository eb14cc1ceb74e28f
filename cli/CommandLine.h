#pragma once

#include <QCommandLineOption>
#include <QList>
#include <QString>

#include <stdexcept>

class QCoreApplication;

// What the program's exit code tells a script.
namespace exitCode {
constexpr int ok = 0;
constexpr int failed = 1;  // check found a stop, run rolled back, verify differs, no connection
constexpr int usage = 2;   // the command line, the settings or the password
constexpr int signal = 3;  // stopped by SIGINT or SIGTERM
constexpr int logFile = 4; // the --log file could not be written
constexpr int connectionLost = 5; // a connection was lost while the command worked
constexpr int noClient = 6;       // Windows: no Firebird client library found
} // namespace exitCode

// A mistake in how the program was called, or something it needs and was
// not given (settings, password): one line for the operator, exit 2.
class UsageError : public std::runtime_error {
public:
    explicit UsageError(const QString& text);
    QString text() const { return text_; }

private:
    QString text_;
};

// The operator's texts of Qt's argument parser in Russian, for the life of
// the application.
void installParserTexts(QCoreApplication& app);

// Every option the program takes, in the order the help lists them.
QList<QCommandLineOption> commandLineOptions();

// The whole help: commands, options, where the databases and the password
// come from, exit codes.
QString helpText();

// The project's version.
QString programVersion();

// "tronek-transfer <the project's version>".
QString versionText();

// The line printed under every usage error.
QString helpHint();
