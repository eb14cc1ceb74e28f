#pragma once

#include "db/Database.h"
#include "db/Query.h"
#include "db/Transaction.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// What kind of value a column holds, as far as the server converts between
// kinds.
enum class Family { Number, Text, TextBlob, Blob, Date, Time, Timestamp, Other };

struct ColumnInfo {
    QString name;
    int type = 0;      // RDB$FIELD_TYPE
    int subType = 0;
    int length = 0;    // characters of a text column, as many WIN1251 bytes
    int precision = 0; // of NUMERIC and DECIMAL
    int scale = 0;     // digits after the point (RDB$FIELD_SCALE negated)
    bool notNull = false;
    bool hasDefault = false;

    Family family() const;
    bool isExactNumber() const; // SMALLINT, INTEGER, BIGINT, NUMERIC, DECIMAL
    QString typeName() const;   // "VARCHAR(30)", "NUMERIC(15,2)", ...
};

struct TableInfo {
    std::vector<ColumnInfo> columns; // in column order
    std::vector<QStringList> uniqueKeys; // primary key and unique constraints

    const ColumnInfo* column(const QString& name) const;
    QStringList columnNames() const;
};

// The user tables of a database with their columns and keys, and the
// objects the run relies on.
struct Schema {
    QHash<QString, TableInfo> tables;
    QStringList generatorNames; // 'GEN_%', as the run reads them: CHAR(31), padded
    QSet<QString> allGenerators; // every generator, trimmed
    QSet<QString> constraints;
    QSet<QString> roles;
    QSet<QString> procedures;
};

// The words of the one snapshot each command reads a database in: it sees
// one state of the data and writes nothing.
inline const db::TransactionWords snapshotReadWords { db::TransactionWord::Concurrency,
    db::TransactionWord::NoWait, db::TransactionWord::Read };

// Read in the given (active) transaction.
Schema readSchema(db::Database& database, db::Transaction& transaction);

// Runs a SELECT and calls back on every row, in the server's order.
void forEachRow(db::Database& database, db::Transaction& transaction, const QString& select,
    const std::function<void(const db::Query&)>& onRow);
