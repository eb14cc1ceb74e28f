#pragma once

#include "cli/CopyPlan.h"
#include "cli/Schema.h"
#include "db/Query.h"
#include "db/Value.h"

#include <QDate>
#include <QString>

#include <optional>

// The value the run sends for one column of the current old row, read in
// the column's mode; target is the new column (nullptr when unknown). The
// errors the run's own reading raises (an integer beyond 32 bits) pass out.
db::Value sentValue(const db::Query& row, const ColumnCopy& copy, const ColumnInfo* target,
    QDate today);

// What the server would say to a value in a column, before it says it.
struct Misfit {
    QString what;
    bool stopsRun = true; // false: the value goes in, but changed
};
std::optional<Misfit> misfit(const db::Value& sent, const ColumnInfo& target);

// Kinds of value the server cannot convert into the column's kind at all.
std::optional<QString> unconvertible(Family sent, const ColumnInfo& target);

// The family the run sends a column's values in.
Family sentFamily(const ColumnCopy& copy, const ColumnInfo& oldColumn);

// One text per value that compares equal where the new column holds the
// same value: numbers without trailing zeros, texts without trailing
// blanks, NULL apart from every text.
QString canonical(const db::Value& value, Family column);
