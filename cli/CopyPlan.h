#pragma once

#include "transfer/CopyDescription.h"

#include <QString>
#include <QStringList>

#include <vector>

// The copy as cli/Check.cpp reads it, made from transfer's description of
// the run; nothing here describes the copy a second time.

using transfer::ReadMode;

struct ColumnCopy {
    QString oldColumn;
    QString newColumn; // empty when the value goes elsewhere (user settings)
    ReadMode mode = ReadMode::Typed;
    bool inserted = true; // false: only a correction writes the new column
};

struct TableCopy {
    QString table;
    bool generic = false;            // every old column to the column of its name
    std::vector<ColumnCopy> columns; // the named columns of a step of its own
};

// In the run's order.
const std::vector<TableCopy>& copySteps();
using transfer::copiedTables;

// The columns one table's copy reads and writes; a generic copy's come from
// the old table's columns, in their order.
std::vector<ColumnCopy> columnCopies(const TableCopy& table, const QStringList& oldColumns);
