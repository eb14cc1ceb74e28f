#pragma once

#include "db/Value.h"
#include "tests/support/TempDatabase.h"

#include <QString>
#include <QStringList>

#include <map>
#include <vector>

namespace testsupport {

// What the goods groups' parent key does: whether it refuses a group whose
// parent is no group (tried in a transaction that is rolled back), and
// whether its index finds every group that has a parent. The insert waits
// while another connection holds the table's metadata in use, as one does
// after the server refused its commit of a re-created key: ask only once the
// commands that worked on the database have closed their connections.
struct ParentKeyGuard {
    bool refusesOrphan = false;
    bool indexFindsEveryParent = false;
    friend bool operator==(const ParentKeyGuard&, const ParentKeyGuard&) = default;
};
ParentKeyGuard parentKeyGuard(const QString& connectionName);

// Everything a run writes into the new database but its generators: the
// rows of every table it fills (users' settings among them), the logins
// granted RUSER, and the goods groups' parent key it drops and re-creates
// (its table and constraint type; no row when it is missing). Read through
// a fresh connection of its own, so only what was committed.
struct NewDatabaseState {
    std::map<QString, std::vector<std::vector<db::Value>>> tables;
    QStringList ruserGrantees;
    std::vector<std::vector<db::Value>> parentKey;
    friend bool operator==(const NewDatabaseState&, const NewDatabaseState&) = default;
};

NewDatabaseState newDatabaseState(const testsupport::TempDatabase& file);
NewDatabaseState newDatabaseState(const QString& connectionName);

// The tables a run fills.
extern const QStringList filledTables;

// A SELECT of each table a run fills, of what two runs over the same old
// database write alike: TUSERS without the columns that differ between
// two runs.
extern const QStringList sameInEveryRun;

// How many rows the tables hold in all: what a failed run must not add to.
std::size_t rowCount(const NewDatabaseState& state);

} // namespace testsupport
