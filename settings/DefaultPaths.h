#pragma once

#include <QString>

// The database files the settings' Path leads to, before the operator
// chooses any other.

// True when Path's file name is exactly the new database's file name.
bool namesNewDatabase(const QString& cpPath);

// Path itself; when the application already works on the new file, the old
// database "DB.FDB" beside it.
QString defaultCurrentDatabasePath(const QString& cpPath);

// The new database's file in the folder of Path.
QString defaultNewDatabasePath(const QString& cpPath);
