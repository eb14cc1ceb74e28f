#pragma once

#include <QString>

// Paths here are the server's paths of database files, which may be Windows
// paths ("C:\base\DB.FDB") or this machine's ("/var/lib/base/DB.FDB"); a
// folder ends at the last "\", ":" or "/".

// The path up to and including its last separator; empty when it has none.
QString folderOf(const QString& path);

// What follows the last separator; the whole path when it has none.
QString fileNameOf(const QString& path);
