#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <cstdio>

namespace clitest {

struct CliResult {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the command-line program to its end with the given arguments, the
// SYSDBA password in ISC_PASSWORD unless withPassword is false, and no
// terminal on any stream; the variables of extraEnvironment are added to
// this process's environment.
CliResult runCli(const QStringList& arguments, bool withPassword = true,
    const QProcessEnvironment& extraEnvironment = {});

#ifndef _WIN32
// Runs the program to its end with its three streams on a pseudo-terminal
// of the given width, the SYSDBA password in ISC_PASSWORD; out is all the
// terminal received, byte for byte (no CR added before a line feed).
CliResult runOnTerminal(const QStringList& arguments, int columns);
#endif

// The first line of a text, without its line break.
QString firstLine(const QString& text);

// Everything written to a stream kept in a temporary file (a terminal's
// stand-in), from its start, as UTF-8.
QString writtenTo(std::FILE* stream);

// The lines a terminal shows for what it received: a CR goes back to the
// line's start and what follows overwrites; trailing blanks and blank lines
// at the end dropped.
QStringList shownLines(const QString& received);

} // namespace clitest
