#include "db/CellValues.h"
#include "db/Query.h"

namespace db {

Field::Field(const ResultColumn* column, const Cell* cell)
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

} // namespace db
