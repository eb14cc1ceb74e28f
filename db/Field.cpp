#include "db/Field.h"

#include "db/CellValues.h"
#include "db/Error.h"

namespace db {

Field::Field(const detail::ResultColumn* column, const detail::Cell* cell)
    : column_(column)
    , cell_(cell)
{
}

QString Field::FieldName() const
{
    return column_->name;
}

bool Field::IsNull() const
{
    return cell_->null;
}

QString Field::AsString() const
{
    return detail::cellText(*column_, *cell_);
}

std::int32_t Field::AsInteger() const
{
    return detail::cellInteger(*column_, *cell_);
}

Value Field::AsVariant() const
{
    return detail::cellValue(*column_, *cell_);
}

QDateTime Field::AsDateTime() const
{
    return detail::cellDateTime(*column_, *cell_);
}

QDate Field::AsDate() const
{
    return detail::cellDate(*column_, *cell_);
}

namespace detail {

Field fieldAt(const QString& statementName, const std::vector<ResultColumn>& columns,
    const std::vector<Cell>& cells, int index)
{
    if (index < 0 || index >= static_cast<int>(cells.size()))
        throw Error(
            QStringLiteral("%1: Field index %2 out of range").arg(statementName).arg(index));
    const auto at = static_cast<std::size_t>(index);
    return Field(&columns[at], &cells[at]);
}

int findColumn(const std::vector<ResultColumn>& columns, std::size_t count, const QString& name)
{
    // Names that match case-insensitively have the same length (case folding
    // keeps every character in its plane), and the steps ask by the exact
    // name: the full comparison is left for the rare name that needs it.
    for (std::size_t i = 0; i < count; ++i) {
        const QString& column = columns[i].name;
        if (column.size() == name.size()
            && (column == name || column.compare(name, Qt::CaseInsensitive) == 0))
            return static_cast<int>(i);
    }
    return -1;
}

std::optional<Field> findField(
    const std::vector<ResultColumn>& columns, const std::vector<Cell>& cells, const QString& name)
{
    const int index = findColumn(columns, cells.size(), name);
    if (index < 0)
        return std::nullopt;
    const auto at = static_cast<std::size_t>(index);
    return Field(&columns[at], &cells[at]);
}

} // namespace detail
} // namespace db
