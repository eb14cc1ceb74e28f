#pragma once

#include <QString>
#include <QStringList>

namespace clitest {

struct CliResult {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the command-line program to its end with the given arguments, the
// SYSDBA password in ISC_PASSWORD unless withPassword is false, and no
// terminal on any stream.
CliResult runCli(const QStringList& arguments, bool withPassword = true);

} // namespace clitest
