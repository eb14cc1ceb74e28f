#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace db::detail {

// One column of a result as the server describes it.
struct ResultColumn {
    QString name;        // the alias the server reports: the column name, "GEN_ID", ...
    short type = 0;      // sqltype without the nullable bit
    short subtype = 0;   // NUMERIC 1 / DECIMAL 2 for integers; blob subtype; charset for text
    short scale = 0;     // negative decimal scale; charset for a blob
    short length = 0;    // bytes as described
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
