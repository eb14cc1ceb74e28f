/*
 * Works out which generated values belong in which new columns, then has the server run that work
 * as EXECUTE BLOCK statements so that no row crosses the connection. floorTables builds the list
 * that the other two functions take. serverFloor times three passes over it, each in its own
 * transaction: inserting the rows, only making their values, and reading the old tables.
 * floorDifferences compares the two databases by aggregates, which makes sense only once the rows
 * have been written and committed.
 */
#include "bench/scale/ServerFloor.h"

#include "bench/scale/ClientCalls.h"
#include "tests/support/Rows.h"
#include "transfer/CopyDescription.h"

#include <QElapsedTimer>
#include <QJsonArray>

#include <algorithm>

namespace {

// The generated values of the old columns the step reads, each with the new
// column the step writes it to.
std::vector<FloorColumn> pairedColumns(
    const transfer::CopyStep& step, const GeneratedTable& generated, const QStringList& newColumns)
{
    // The pointer leads into the generated table, which outlives this function's use of it; the
    // value is copied when the column is added. Null means that no value was generated for the
    // column.
    const auto valueOf = [&generated](const QString& oldColumn) -> const QString* {
        for (const auto& [name, value] : generated.columns)
            if (name == oldColumn)
                return &value;
        return nullptr;
    };
    std::vector<FloorColumn> columns;
    // A generic step pairs columns by name, so a generated column the new table lacks is dropped.
    if (step.kind == transfer::StepKind::Generic) {
        for (const auto& [name, value] : generated.columns)
            if (newColumns.contains(name))
                columns.push_back({ name, name, value });
        return columns;
    }
    // Here the step names the pairs, and old and new names may differ. A pair whose old column has
    // no generated value is left out.
    for (const transfer::ColumnCopy& copy : step.columns)
        if (const QString* value = valueOf(QLatin1String(copy.oldColumn)))
            columns.push_back(
                { QLatin1String(copy.oldColumn), QLatin1String(copy.newColumn), *value });
    return columns;
}

void executeBlock(isc_db_handle* db, isc_tr_handle* tr, const QString& block)
{
    Status status;
    const QByteArray text = block.toUtf8();
    isc_dsql_execute_immediate(&status, db, tr, 0, text.constData(), SQL_DIALECT_V6, nullptr);
    // The first 200 bytes of the block head the error message, enough to tell which statement
    // failed without repeating all of a long one.
    status.check(text.left(200).constData());
}

QString insertingBlock(const FloorTable& table, const QDateTime& moment)
{
    // The generated expressions go in under the new column names, since the block runs in the new
    // database.
    std::vector<std::pair<QString, QString>> columns;
    for (const FloorColumn& column : table.columns)
        columns.emplace_back(column.newColumn, column.value);
    return generatingBlockStart(moment) + generatingLoop(table.name, table.count, columns)
        + QStringLiteral("END");
}

// A variable of a column's type, named after its place.
QString variableOfColumn(std::size_t place, const QString& table, const QString& column)
{
    // Place 0 for column NAME of table T gives "DECLARE V0 TYPE OF COLUMN T.NAME;". Using the
    // place keeps the variables distinct and their names short, whatever the columns are called.
    return QStringLiteral("DECLARE V%1 TYPE OF COLUMN %2.%3;").arg(place).arg(table, column);
}

// The same loop with each value assigned to a variable of its new column's
// type: the values made and converted as the INSERT's are, nothing written.
QString valuesBlock(const FloorTable& table, const QDateTime& moment)
{
    QStringList declarations;
    QString assignments;
    // Declaration and assignment share the place i, so V0 has the type of the column whose value
    // it receives.
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        declarations << variableOfColumn(i, table.name, table.columns[i].newColumn);
        assignments += QStringLiteral("    V%1 = %2;\n").arg(i).arg(table.columns[i].value);
    }
    // With a count of 3 the loop body runs for I = 1, 2 and 3. The value expressions are put in
    // last, so a percent sign with a digit inside them is not taken for a marker.
    return generatingBlockStart(moment, declarations)
        + QStringLiteral("  I = 1;\n  WHILE (I <= %1) DO BEGIN\n%2    I = I + 1;\n  END\nEND")
              .arg(table.count)
              .arg(assignments);
}

// The old table's paired columns read whole on the server, each row's
// values into variables of their columns' types: what the server does to
// read the rows it is to write, without sending them anywhere.
QString readingBlock(const FloorTable& table)
{
    QStringList declarations { QStringLiteral("DECLARE I INTEGER = 0;") };
    QStringList columns;
    QStringList into;
    // Select list and INTO list must keep the same order. Columns A and B of table T give "SELECT
    // A, B FROM T INTO :V0, :V1".
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        declarations << variableOfColumn(i, table.name, table.columns[i].oldColumn);
        columns << table.columns[i].oldColumn;
        into << QStringLiteral(":V%1").arg(i);
    }
    return QStringLiteral("EXECUTE BLOCK AS\n%1\nBEGIN\n  FOR SELECT %2 FROM %3 INTO %4 DO\n"
                          "    I = I + 1;\nEND")
        .arg(declarations.join('\n'), columns.join(QStringLiteral(", ")), table.name,
            into.join(QStringLiteral(", ")));
}

double secondsSince(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

} // namespace

std::vector<FloorTable> floorTables(
    const ShopCounts& counts, const std::function<QStringList(const QString&)>& newColumns)
{
    const std::vector<GeneratedTable> generated = generatedTables(counts);
    std::vector<FloorTable> tables;
    for (const QString& name : transfer::copiedTables()) {
        const auto found = std::find_if(generated.begin(), generated.end(),
            [&name](const GeneratedTable& t) { return t.name == name; });
        // A table that the shop does not generate, or generates no rows for, gets no entry, so
        // later loops need not handle a count of zero.
        if (found == generated.end() || found->count < 1)
            continue;
        // Relies on copyStepOf having a step for every name that copiedTables lists.
        tables.push_back({ name, found->count,
            pairedColumns(*transfer::copyStepOf(name), *found, newColumns(name)) });
    }
    return tables;
}

QJsonObject serverFloor(const QString& oldConnection, const QString& newConnection,
    const QString& password, const std::vector<FloorTable>& tables, const QDateTime& moment)
{
    // With nowait a lock conflict is reported at once, so waiting for another transaction cannot
    // slip into the measured time.
    const std::vector<char> writing { isc_tpb_version3, isc_tpb_read_committed,
        isc_tpb_no_rec_version, isc_tpb_nowait, isc_tpb_write };
    // The connection is UTF8 because executeBlock sends its text in that encoding.
    isc_db_handle db = attach(newConnection, password, QByteArrayLiteral("UTF8"));
    Status status;
    QJsonArray perTable;
    QElapsedTimer whole;
    // Started before the transaction, so the total also holds its start and the commit, which the
    // tables' own seconds do not.
    whole.start();
    isc_tr_handle tr = startTransaction(&db, writing);
    for (const FloorTable& table : tables) {
        QElapsedTimer timer;
        timer.start();
        executeBlock(&db, &tr, insertingBlock(table, moment));
        perTable.append(QJsonObject { { "step", table.name }, { "lines", double(table.count) },
            { "seconds", secondsSince(timer) } });
    }
    isc_commit_transaction(&status, &tr);
    status.check("commit");
    const double seconds = secondsSince(whole);

    QElapsedTimer values;
    values.start();
    // The same tables again, but nothing is stored. Set against the first figure, this shows how
    // much of the inserting time went into making the values.
    tr = startTransaction(&db, writing);
    for (const FloorTable& table : tables)
        executeBlock(&db, &tr, valuesBlock(table, moment));
    isc_commit_transaction(&status, &tr);
    status.check("commit");
    const double valuesSeconds = secondsSince(values);
    isc_detach_database(&status, &db);

    isc_db_handle oldDb = attach(oldConnection, password, QByteArrayLiteral("UTF8"));
    QElapsedTimer reading;
    reading.start();
    // A read-only transaction that takes the latest committed version of a row, so an uncommitted
    // change elsewhere does not stop the reading.
    tr = startTransaction(&oldDb,
        { isc_tpb_version3, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_nowait,
            isc_tpb_read });
    for (const FloorTable& table : tables)
        executeBlock(&oldDb, &tr, readingBlock(table));
    isc_commit_transaction(&status, &tr);
    status.check("commit");
    const double readingSeconds = secondsSince(reading);
    isc_detach_database(&status, &oldDb);
    return QJsonObject { { "seconds", seconds }, { "valuesSeconds", valuesSeconds },
        { "readingSeconds", readingSeconds }, { "tables", perTable } };
}

QStringList floorDifferences(const QString& oldConnection, const QString& newConnection,
    const std::vector<FloorTable>& tables)
{
    testsupport::RowReader oldReader(oldConnection);
    testsupport::RowReader newReader(newConnection);
    QStringList differences;
    for (const FloorTable& table : tables) {
        QStringList oldFigures { QStringLiteral("COUNT(*)") };
        QStringList newFigures { QStringLiteral("COUNT(*)") };
        for (const FloorColumn& column : table.columns) {
            // COUNT of a column passes over nulls, so it catches a value that became null. The
            // remainder keeps each hash below 1000003 in size, so that the sum stays small over
            // many rows. The sum ignores row order, and equal sums make equal values likely but do
            // not prove them.
            const auto figures = [](const QString& name) {
                return QStringLiteral("COUNT(%1), SUM(MOD(HASH(%1), 1000003))").arg(name);
            };
            oldFigures << figures(column.oldColumn);
            newFigures << figures(column.newColumn);
        }
        const testsupport::Rows old = oldReader.read(
            QStringLiteral("SELECT %1 FROM %2").arg(oldFigures.join(", "), table.name));
        const testsupport::Rows written = newReader.read(
            QStringLiteral("SELECT %1 FROM %2").arg(newFigures.join(", "), table.name));
        // Aggregates without GROUP BY give exactly one row even for an empty table, so there is a
        // front row to take.
        const std::vector<db::Value>& was = old.rows.front();
        const std::vector<db::Value>& is = written.rows.front();
        if (was.front() != is.front())
            differences << table.name + QStringLiteral(": row count differs from the old");
        // Figure 0 is the row count, and each column has two after it: column 0 has figures 1 and
        // 2, column 2 has figures 5 and 6.
        for (std::size_t i = 0; i < table.columns.size(); ++i)
            if (was[1 + 2 * i] != is[1 + 2 * i] || was[2 + 2 * i] != is[2 + 2 * i])
                differences << QStringLiteral("%1.%2: values differ from the old %1.%3")
                                   .arg(table.name, table.columns[i].newColumn,
                                       table.columns[i].oldColumn);
    }
    return differences;
}
