/*
 * Turns the transfer's own list of copy steps into plain tables of column pairs that a check can
 * walk. The list is built once, on first use, and shared by later callers. Asking for one table's
 * columns then gives either the stored pairs or, for a generic table, pairs made from the old
 * table's column names.
 */
#include "cli/CopyPlan.h"

#include "transfer/UserSettings.h"

namespace {

std::vector<TableCopy> fromDescription()
{
    std::vector<TableCopy> tables;
    for (const transfer::CopyStep& step : transfer::copySteps()) {
        // Keeps a step only when looking its table up gives back that very step, so a table met in
        // several steps gets one entry at most.
        if (transfer::copyStepOf(QLatin1String(step.table ? step.table : "")) != &step)
            continue;
        TableCopy table { QLatin1String(step.table), step.kind == transfer::StepKind::Generic, {} };
        QStringList written;
        for (const transfer::ColumnCopy& column : step.columns) {
            table.columns.push_back(
                { QLatin1String(column.oldColumn), QLatin1String(column.newColumn), column.mode });
            written << QLatin1String(column.newColumn);
        }
        if (step.kind == transfer::StepKind::Users) {
            for (const char* flags : transfer::flagColumnNames)
                table.columns.push_back({ QLatin1String(flags), {}, ReadMode::Text });
            table.columns.push_back({ QStringLiteral("FDISCOUNT"), {}, ReadMode::Text });
        }
        for (const transfer::CorrectionStatement* statement : transfer::correctionsOf(table.table)) {
            const QString column = QLatin1String(statement->column);
            // Two corrections of one column add one entry, and a column the copy already writes
            // adds none.
            if (!written.contains(column)) {
                table.columns.push_back({ QLatin1String(statement->condition), column,
                    ReadMode::Text, false });
                written << column;
            }
        }
        tables.push_back(std::move(table));
    }
    return tables;
}

} // namespace

const std::vector<TableCopy>& copySteps()
{
    static const std::vector<TableCopy> steps = fromDescription();
    return steps;
}

std::vector<ColumnCopy> columnCopies(const TableCopy& table, const QStringList& oldColumns)
{
    if (!table.generic)
        return table.columns;
    std::vector<ColumnCopy> columns;
    for (const QString& column : oldColumns)
        columns.push_back({ column, column, ReadMode::Typed });
    return columns;
}
