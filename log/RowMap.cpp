#include "log/RowMap.h"

#include <algorithm>

void RowMap::clear()
{
    tall_.clear();
    lines_ = 0;
    rows_ = 0;
}

void RowMap::append(qsizetype rows)
{
    if (rows > 1)
        tall_.push_back({ lines_, rows_, rows });
    ++lines_;
    rows_ += std::max<qsizetype>(rows, 1);
}

const RowMap::Tall* RowMap::tallAtOrBefore(qsizetype line) const
{
    const auto after = std::upper_bound(
        tall_.begin(), tall_.end(), line, [](qsizetype l, const Tall& t) { return l < t.line; });
    return after == tall_.begin() ? nullptr : &*(after - 1);
}

qsizetype RowMap::firstRow(qsizetype line) const
{
    const Tall* tall = tallAtOrBefore(line);
    // Up to the first wrapped line each line takes one row, so line and row numbers are equal.
    if (tall == nullptr)
        return line;
    if (tall->line == line)
        return tall->firstRow;
    return tall->firstRow + tall->rows + (line - tall->line - 1);
}

qsizetype RowMap::rows(qsizetype line) const
{
    const Tall* tall = tallAtOrBefore(line);
    return tall != nullptr && tall->line == line ? tall->rows : 1;
}

RowMap::Place RowMap::at(qsizetype row) const
{
    if (lines_ == 0)
        return {};
    if (row >= rows_)
        return { lines_ - 1, rows(lines_ - 1) - 1 };
    row = std::max<qsizetype>(row, 0);
    const auto after = std::upper_bound(
        tall_.begin(), tall_.end(), row, [](qsizetype r, const Tall& t) { return r < t.firstRow; });
    if (after == tall_.begin())
        return { row, 0 };
    const Tall& tall = *(after - 1);
    if (row < tall.firstRow + tall.rows)
        return { tall.line, row - tall.firstRow };
    return { tall.line + 1 + (row - tall.firstRow - tall.rows), 0 };
}
