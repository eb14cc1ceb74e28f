#pragma once

#include "db/Database.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "db/Value.h"
#include "tests/support/TempDatabase.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <ostream>
#include <vector>

namespace db {
// Lets failed expectations show the values they compare.
void PrintTo(const Value& value, std::ostream* out);
} // namespace db

namespace testsupport {

// The rows of one SELECT, each value typed as the run reads it.
struct Rows {
    QStringList columns;
    std::vector<std::vector<db::Value>> rows;

    std::size_t size() const { return rows.size(); }
    const db::Value& at(std::size_t row, const QString& column) const; // throws on a missing column
    const db::Value& single() const; // of a one-row, one-column result; throws otherwise
};

// Reads results through a connection and a reading transaction of its own,
// so it sees committed data only: the one way the tests read a database back.
class RowReader {
public:
    explicit RowReader(const QString& connectionName);
    explicit RowReader(const TempDatabase& file);
    ~RowReader();
    RowReader(const RowReader&) = delete;
    RowReader& operator=(const RowReader&) = delete;

    Rows read(const QString& select);

private:
    db::Database database_;
    db::Transaction reading_;
    db::Query query_;
};

Rows readRows(const QString& connectionName, const QString& select);
// Through the query, in its own transaction: rows that transaction wrote
// and has not committed are read too.
Rows readRows(db::Query& query, const QString& select);
Rows readRows(const TempDatabase& file, const QString& select);

// Current values of the database's own generators by name (blanks trimmed).
std::map<QString, std::int64_t> generatorValues(const TempDatabase& file);
std::map<QString, std::int64_t> generatorValues(const QString& connectionName);

// Logins (upper-case, as stored) that hold the role RUSER.
QStringList ruserGrantees(RowReader& reader);
QStringList ruserGrantees(const TempDatabase& file);

} // namespace testsupport
