#pragma once

#include "db/Database.h"
#include "db/Transaction.h"
#include "tests/support/QtPrinting.h"
#include "tests/support/TempDatabase.h"

#include <QString>

#include <functional>

namespace dbtest {

// A fresh database made by the script, connected, with a writing transaction
// (the new database's words) started. Members go in reverse order: the
// transaction ends and the connection closes before the file is removed.
struct OpenDatabase {
    explicit OpenDatabase(const QString& script = {});
    testsupport::TempDatabase file;
    db::Database database;
    db::Transaction transaction;
};

// The message of the db::Error the action raises; empty when it raises none.
QString errorOf(const std::function<void()>& action);

} // namespace dbtest
