#pragma once

#include "db/SqlType.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace db::detail {

// One column of a result as the server describes it: its type and name.
struct ResultColumn : SqlType {
    QString name; // the alias the server reports: the column name, "GEN_ID", ...
};

// One value of a row held in memory: the bytes as the server sent them (a
// VARCHAR without its length word, a blob's whole contents).
struct Cell {
    const char* data = nullptr;
    std::uint32_t size = 0;
    bool null = true;
};

// Points the cells at the columns of a row that appendRow wrote; returns the
// position just past the row.
const char* readRow(const char* row, std::vector<Cell>& cells);

} // namespace db::detail
