#pragma once

#include "db/Database.h"
#include "db/Transaction.h"
#include "tests/support/Connect.h"
#include "tests/support/TempDatabase.h"

#include <QString>

namespace dbtest {

using testsupport::connectTo;

// Runs one statement without a result inside the transaction.
void executeImmediate(db::Transaction& transaction, const QString& sql);

// The single integer a one-row, one-column SELECT gives.
int selectInteger(db::Transaction& transaction, const QString& sql);

// A table T (ID INTEGER) whose commit the database refuses while T holds a
// negative ID: a reliable way to make a commit fail.
inline const QString commitRefusingScript
    = "CREATE TABLE T (ID INTEGER);\n"
      "CREATE EXCEPTION E_REFUSED 'commit refused';\n"
      "SET TERM ^;\n"
      "CREATE TRIGGER REFUSE_COMMIT ON TRANSACTION COMMIT AS BEGIN\n"
      "  IF (EXISTS(SELECT 1 FROM T WHERE ID < 0)) THEN EXCEPTION E_REFUSED;\n"
      "END^\n"
      "SET TERM ;^\n";

} // namespace dbtest
