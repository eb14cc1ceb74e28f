#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// What the run copies, table by table and column by column, as its steps
// read and write them: the check and the verification follow the same
// rules as the run, so they must agree with transfer/ (the tests compare a
// real run against them).

// How a step reads an old value for the new column.
enum class ReadMode {
    Typed,         // as typed value: NULL stays NULL
    Text,          // as text: NULL becomes empty text, then NULL again unless the column holds text
    Integer,       // as integer: NULL becomes 0; beyond 32 bits is an error
    DocumentState, // the document state rule: 1 for an old document in state 0 or NULL
};

// A change the run's corrections make after the insert.
enum class Correction {
    None,
    HalveGoodsType,  // FTYPE = FLOOR(FTYPE / 2)
    GoodsStateOfType, // FSTATE = 1 where the old FTYPE is 1, 3, 5 or 7
    Settlement,      // NULL unless FTYPE is 1, 2 or NULL; then 1 becomes 2
};

struct ColumnCopy {
    QString oldColumn;
    QString newColumn; // empty when the value goes elsewhere (user settings)
    ReadMode mode = ReadMode::Typed;
    Correction correction = Correction::None;
    bool inserted = true; // false: only the correction writes the new column
};

struct TableCopy {
    QString table;
    bool generic = false;            // every old column to the column of its name
    std::vector<ColumnCopy> columns; // the named columns of a step of its own
};

// In the run's order.
const std::vector<TableCopy>& copySteps();
QStringList copiedTables();

// The columns one table's copy reads and writes; a generic copy's come from
// the old table's columns, in their order.
std::vector<ColumnCopy> columnCopies(const TableCopy& table, const QStringList& oldColumns);
