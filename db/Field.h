#pragma once

#include "db/Value.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace db {

namespace detail {
struct ResultColumn;
struct Cell;
} // namespace detail

// One column of a result, at the current row of its query or executor. Valid
// until the row moves or the result closes.
class Field {
public:
    // For the layer: the column as described and its value in the current row.
    Field(const detail::ResultColumn* column, const detail::Cell* cell);

    QString FieldName() const; // as the server reports it
    bool IsNull() const;
    QString AsString() const;       // NULL: empty; CHAR keeps its trailing blanks
    std::int32_t AsInteger() const; // NULL: 0; out of 32-bit range: an error naming the column
    Value AsVariant() const;        // NULL stays NULL
    QDateTime AsDateTime() const;   // NULL: 30 December 1899 00:00
    QDate AsDate() const;           // AsDateTime's day, without a local time made

private:
    const detail::ResultColumn* column_;
    const detail::Cell* cell_;
};

namespace detail {

// The column at the index of a row of cells; out of range fails with
// "<statement name>: Field index <index> out of range".
Field fieldAt(const QString& statementName, const std::vector<ResultColumn>& columns,
    const std::vector<Cell>& cells, int index);

// The index of the first column whose name matches, case-insensitively; -1
// when there is none.
int findColumn(const std::vector<ResultColumn>& columns, std::size_t count, const QString& name);

// The first column of the row whose name matches, as findColumn finds it;
// none when the row has no such column. Each caller raises its own "not found".
std::optional<Field> findField(
    const std::vector<ResultColumn>& columns, const std::vector<Cell>& cells, const QString& name);

} // namespace detail
} // namespace db
