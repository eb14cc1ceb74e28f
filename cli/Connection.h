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

// --old and --new as given; a side left out is worked out from the
// settings the wizard reads, host ":" the default path of that side. The
// settings are only read, never created. Throws UsageError when a side is
// left out and the settings name no database.
ConnectionTargets connectionTargets(const QCommandLineParser& parser);

// ISC_PASSWORD when set; otherwise asked on the terminal, without echo.
// Never taken from the command line, where other users see it. Throws
// UsageError when there is no terminal to ask on or nothing was typed.
QString readPassword();

// The old and the new side reach one database: a usage error.
class OneDatabaseOnBothSides : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Connects the old side, then the new one. On a failure the server's
// message goes to standard error, naming the database, and into failure
// when given, and the result is false. Throws OneDatabaseOnBothSides when
// both reach one database.
bool connectBoth(RunContext& context, const ConnectionTargets& targets, const QString& password,
    QString* failure = nullptr);
