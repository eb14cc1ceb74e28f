/*
 * Runs SELECTs and copies their results into plain Rows, which stay usable after the query is
 * closed. The overloads that take a connection name or a file go through a RowReader, which
 * connects, starts a transaction and ends both when destroyed; the one that takes a query works in
 * that query's transaction. The generator and grantee helpers are built on the same reading, and
 * PrintTo writes each value with its type, so that equal-looking values of different types can be
 * told apart.
 */
#include "tests/support/Rows.h"

#include "tests/support/Connect.h"
#include "transfer/TransactionWords.h"

#include <stdexcept>

namespace db {

void PrintTo(const Value& value, std::ostream* out)
{
    switch (value.type()) {
    case Value::Type::Null:
        *out << "NULL";
        return;
    case Value::Type::Integer:
        *out << "int " << value.integer();
        return;
    case Value::Type::BigInt:
        *out << "bigint " << value.bigInt();
        return;
    // Prints the stored parts, not a rounded number: 1234 with scale 2 shows as "decimal 1234e-2".
    case Value::Type::Decimal:
        *out << "decimal " << value.decimal().unscaled << "e-" << value.decimal().scale;
        return;
    case Value::Type::Double:
        *out << "double " << value.dbl();
        return;
    case Value::Type::DateTime:
        *out << "datetime " << value.dateTime().days << "/" << value.dateTime().fractions;
        return;
    case Value::Type::Text:
        *out << "text \"" << value.text().toStdString() << "\"";
        return;
    case Value::Type::Bytes:
        *out << "bytes " << value.bytes().toHex().toStdString();
        return;
    case Value::Type::Boolean:
        *out << "boolean " << value.boolean();
        return;
    }
}

} // namespace db

namespace testsupport {

// The name must match exactly, including case; if two columns share it, the first is used. A row
// past the end throws std::out_of_range as well.
const db::Value& Rows::at(std::size_t row, const QString& column) const
{
    const qsizetype index = columns.indexOf(column);
    if (index < 0)
        throw std::out_of_range("no column " + column.toStdString());
    return rows.at(row).at(static_cast<std::size_t>(index));
}

const db::Value& Rows::single() const
{
    if (rows.size() != 1 || columns.size() != 1)
        throw std::logic_error("not a single value: " + std::to_string(rows.size()) + " rows of "
            + std::to_string(columns.size()) + " columns");
    return rows.front().front();
}

RowReader::RowReader(const QString& connectionName)
    : reading_(database_, trOldReadingParams, trOldReadingDefault)
    , query_(database_, reading_, QStringLiteral("qryCheck"))
{
    // The transaction and the query were built on a database not yet connected; the connection has
    // to be open before the transaction starts.
    connectTo(database_, connectionName);
    reading_.StartTransaction();
}

RowReader::RowReader(const TempDatabase& file)
    : RowReader(file.connectionName())
{
}

// Members are destroyed in reverse order: the query, then the transaction, then the connection
// both depend on.
RowReader::~RowReader() = default; // the transaction commits, the connection closes

Rows RowReader::read(const QString& select)
{
    return readRows(query_, select);
}

Rows readRows(db::Query& query, const QString& select)
{
    query.SQL().Clear();
    query.SQL().Add(select);
    query.Open();
    // The loop below is bounded by RecordCount(), so all rows are fetched first and the cursor is
    // then put back on the first one.
    query.FetchAll();
    query.First();
    Rows result;
    for (int i = 0; i < query.FieldCount(); ++i)
        result.columns << query.Fields(i).FieldName();
    for (int row = 0; row < query.RecordCount(); ++row) {
        std::vector<db::Value> values;
        for (int i = 0; i < query.FieldCount(); ++i)
            values.push_back(query.Fields(i).AsVariant());
        result.rows.push_back(std::move(values));
        query.Next();
    }
    query.Close();
    return result;
}

Rows readRows(const QString& connectionName, const QString& select)
{
    return RowReader(connectionName).read(select);
}

Rows readRows(const TempDatabase& file, const QString& select)
{
    return readRows(file.connectionName(), select);
}

std::map<QString, std::int64_t> generatorValues(const TempDatabase& file)
{
    return generatorValues(file.connectionName());
}

std::map<QString, std::int64_t> generatorValues(const QString& connectionName)
{
    RowReader reader(connectionName);
    // A null system flag is treated as 0, so such generators are listed too.
    const Rows names = reader.read("SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS "
                                   "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0");
    std::map<QString, std::int64_t> values;
    for (const auto& row : names.rows) {
        const QString name = row.at(0).text();
        QString quoted = name;
        // A double quote inside a quoted identifier is written twice: the name A"B has to appear
        // as "A""B".
        quoted.replace("\"", "\"\"");
        // A step of 0 returns the current value without advancing the generator.
        values[name] = reader.read("SELECT GEN_ID(\"" + quoted + "\", 0) FROM RDB$DATABASE")
                           .single()
                           .bigInt();
    }
    return values;
}

QStringList ruserGrantees(RowReader& reader)
{
    // Privilege M marks membership, here of the role RUSER, rather than a right on a table.
    const Rows rows = reader.read("SELECT TRIM(RDB$USER) FROM RDB$USER_PRIVILEGES "
                                  "WHERE RDB$RELATION_NAME = 'RUSER' AND RDB$PRIVILEGE = 'M' "
                                  "ORDER BY 1");
    QStringList logins;
    for (const auto& row : rows.rows)
        logins << row.at(0).text();
    return logins;
}

QStringList ruserGrantees(const TempDatabase& file)
{
    RowReader reader(file);
    return ruserGrantees(reader);
}

} // namespace testsupport
