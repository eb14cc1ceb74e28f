#pragma once

#include "db/Database.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

// One copied table after a run: its rows on both sides and the columns
// whose values differ from what the run makes of the old ones.
struct TableComparison {
    QString table;
    qint64 oldRows = 0;
    qint64 newRows = 0;
    int columnsChecked = 0;
    QStringList differences; // column names, or what kept the table from being compared
};

// Compares old and new table by table: row counts, and per copied column a
// checksum of (key, value) over all rows, the old value taken as the run
// converts and corrects it. Read-only on both sides. The document state
// rule is applied with the given day, so verify on the day of the run.
std::vector<TableComparison> verifyTransfer(db::Database& dbOld, db::Database& dbNew,
    QDate today = QDate::currentDate());

// The comparison as a table of text, one line per copied table.
QString formatComparison(const std::vector<TableComparison>& tables);
