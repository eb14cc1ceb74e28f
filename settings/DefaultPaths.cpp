/*
 * Derives the proposed paths of the current and the new database from the configured path by
 * exchanging its file name and keeping its folder.
 */
#include "settings/DefaultPaths.h"

#include "settings/PathParts.h"

namespace {

const QString newDatabaseFileName = QStringLiteral("TRONEK_DB_2.0.7.FDB");

} // namespace

bool namesNewDatabase(const QString& cpPath)
{
    // The comparison is case-sensitive.
    return fileNameOf(cpPath) == newDatabaseFileName;
}

QString defaultCurrentDatabasePath(const QString& cpPath)
{
    return namesNewDatabase(cpPath) ? folderOf(cpPath) + QStringLiteral("DB.FDB") : cpPath;
}

QString defaultNewDatabasePath(const QString& cpPath)
{
    return folderOf(cpPath) + newDatabaseFileName;
}
