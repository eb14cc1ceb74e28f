#pragma once

#include <QString>

class QCommandLineParser;

// Where the two databases are and who connects to them.
struct ConnectionTargets {
    QString oldName; // connection names: host ":" path, or host "/" port ":" path
    QString newName;
    QString user;
};

// Adds --old, --new and --user to the parser.
void addConnectionOptions(QCommandLineParser& parser);

// --old and --new as given; a side left out is worked out from the
// settings the wizard reads, host ":" the default path of that side.
ConnectionTargets connectionTargets(const QCommandLineParser& parser);

// ISC_PASSWORD when set; otherwise asked on the terminal, without echo.
// Never taken from the command line, where other users see it. Throws
// std::runtime_error when there is no terminal to ask on.
QString readPassword();
