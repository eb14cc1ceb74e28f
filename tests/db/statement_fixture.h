#pragma once

#include "db/Database.h"
#include "db/Transaction.h"
#include "tests/support/QtPrinting.h"
#include "tests/support/TempDatabase.h"
#include "transfer/TransactionWords.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace dbtest {

// A fresh database made by the script, connected. Members go in reverse
// order: the connection closes before the file is removed.
struct ConnectedDatabase {
    explicit ConnectedDatabase(const QString& script = {});
    testsupport::TempDatabase file;
    db::Database database;
};

// A fresh database made by the script, connected, with a transaction started:
// by default a writing one with the new database's words that rolls back.
// The transaction ends before the connection closes.
struct OpenDatabase : ConnectedDatabase {
    explicit OpenDatabase(const QString& script = {},
        const db::TransactionWords& words = trNewWritingParams,
        db::DefaultAction defaultAction = db::DefaultAction::Rollback);
    db::Transaction transaction;
};

// Rows 1..n of a table T (FID INTEGER, FNAME VARCHAR(210)) whose text is long
// enough that fetching the rest of a result moves the memory the first row
// was read into.
QString numberedRowsScript(int rows);

// The message of the db::Error the action raises; empty when it raises none.
QString errorOf(const std::function<void()>& action);

} // namespace dbtest
