/*
 * Prepares transfers between two temporary databases and checks what they leave. A TransferSetup
 * creates and connects the files; the readers then look at a database from outside through
 * readRows, which opens a connection and transaction of its own and so sees committed rows, not
 * those a run still holds open. Generator values are the exception, as they stand outside
 * transactions. The PrintTo functions make failed GoogleTest comparisons readable.
 */
#include "tests/transfer/TransferHarness.h"

#include <stdexcept>

namespace db {

// It has to be in namespace db, where GoogleTest finds it by argument-dependent lookup. The type
// is printed too, so that an integer 5 and a bigint 5 look different; a decimal of unscaled 12345
// and scale 3 gives "decimal 12345e-3".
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
    }
}

} // namespace db

namespace transfertest {

void PrintTo(const LogLine& line, std::ostream* out)
{
    *out << "{\"" << line.text.toStdString() << "\", " << line.level << "}";
}

QString fixtureOldScript()
{
    // The schema goes first, since the data needs its tables; the newline keeps the last line of
    // one script apart from the first of the other.
    return testsupport::fixtureScript("schema_2_0_6.sql") + "\n"
        + testsupport::fixtureScript("data_2_0_6.sql");
}

QString fixtureNewScript() { return testsupport::fixtureScript("schema_2_0_7.sql"); }

TransferSetup::TransferSetup(
    const QString& oldScript, const QString& newScript, Transfer::Today today)
    : oldFile(oldScript)
    , newFile(newScript)
    , transfer(run.objects(), log, window, std::move(today))
{
    connectTo(run.dbOld, oldFile);
    connectTo(run.dbNew, newFile);
}

void TransferSetup::startTransactions()
{
    run.trOldReading.StartTransaction();
    run.trNewWriting.StartTransaction();
}

void TransferSetup::commitTransactions()
{
    run.trNewWriting.Commit();
    run.trOldReading.Commit();
}

const db::Value& Rows::at(std::size_t row, const QString& column) const
{
    const qsizetype index = columns.indexOf(column);
    // indexOf gives -1 for an unknown name, which the cast below would turn into a huge index. The
    // match is case-sensitive, and of two columns with the same name the first is taken.
    if (index < 0)
        throw std::out_of_range("no column " + column.toStdString());
    return rows.at(row).at(static_cast<std::size_t>(index));
}

Rows readRows(const testsupport::TempDatabase& file, const QString& select)
{
    db::Database database;
    connectTo(database, file);
    db::Transaction reading(database, trOldReadingParams, trOldReadingDefault);
    reading.StartTransaction();
    db::Query query(database, reading, "qryCheck");
    query.SQL().Add(select);
    query.Open();
    // All rows are fetched before RecordCount bounds the loop below, and First goes back to the
    // top for it.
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
    reading.Commit();
    return result;
}

std::map<QString, std::int64_t> generatorValues(const testsupport::TempDatabase& file)
{
    const Rows names = readRows(file,
        "SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS "
        "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0");
    std::map<QString, std::int64_t> values;
    for (const auto& row : names.rows) {
        const QString name = row.at(0).text();
        QString quoted = name;
        // A quote inside a quoted identifier is doubled: A"B becomes A""B.
        quoted.replace("\"", "\"\"");
        // A step of 0 reads the generator without moving it.
        const Rows value = readRows(file, "SELECT GEN_ID(\"" + quoted + "\", 0) FROM RDB$DATABASE");
        values[name] = value.rows.at(0).at(0).bigInt();
    }
    return values;
}

QStringList ruserGrantees(const testsupport::TempDatabase& file)
{
    // 'M' marks membership of a role; sorting makes the list independent of the order of the
    // grants.
    const Rows rows = readRows(file,
        "SELECT TRIM(RDB$USER) FROM RDB$USER_PRIVILEGES "
        "WHERE RDB$RELATION_NAME = 'RUSER' AND RDB$PRIVILEGE = 'M' "
        "ORDER BY 1");
    QStringList logins;
    for (const auto& row : rows.rows)
        logins << row.at(0).text();
    return logins;
}

void shutDownOtherAttachments(const testsupport::TempDatabase& file)
{
    db::Database database;
    connectTo(database, file);
    db::Transaction writing(database, trNewWritingParams, trNewWritingDefault);
    writing.StartTransaction();
    db::Sql sql(database, writing, "sqlShutDown");
    // Deleting a row here makes Firebird end that attachment; the row of this connection is left
    // out so that the commit below can go through.
    sql.SQL().Add("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
                  "AND MON$SYSTEM_FLAG = 0");
    sql.ExecQuery();
    writing.Commit();
}

db::Value integer(std::int32_t value) { return db::Value(value); }

db::Value text(const QString& value) { return db::Value(value); }

} // namespace transfertest
