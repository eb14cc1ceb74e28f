#pragma once

#include <QString>

#include <stdexcept>

class QCommandLineParser;
class RunContext;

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

// The old and the new side reach one database: a usage error.
class OneDatabaseOnBothSides : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Connects the old side, then the new one. On a failure the server's
// message goes to standard error, naming the database, and the result is
// false. Throws OneDatabaseOnBothSides when both reach one database.
bool connectBoth(RunContext& context, const ConnectionTargets& targets, const QString& password);
