#pragma once

#include <QtGlobal>

#include <vector>

// Where the lines of the log stand among the view's rows when long lines
// wrap. Almost every line takes one row, so only the lines that take more
// are kept, in order: appending is constant time and finding the line of a
// row is a binary search over the wrapped lines alone.
class RowMap {
public:
    struct Place {
        qsizetype line = 0;
        qsizetype row = 0; // row within the line
    };

    void clear();
    void append(qsizetype rows); // rows >= 1, for the next line

    qsizetype lineCount() const { return lines_; }
    qsizetype rowCount() const { return rows_; }
    qsizetype firstRow(qsizetype line) const;
    qsizetype rows(qsizetype line) const;
    // The line shown in a row; rows past the end give the last line's
    // last row.
    Place at(qsizetype row) const;

private:
    struct Tall {
        qsizetype line;
        qsizetype firstRow;
        qsizetype rows;
    };
    // The last wrapped line at or before `line`; nullptr when none.
    const Tall* tallAtOrBefore(qsizetype line) const;

    std::vector<Tall> tall_;
    qsizetype lines_ = 0;
    qsizetype rows_ = 0;
};
