#pragma once

#include "db/Database.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

// One problem the transfer would meet, for all the rows that meet it.
struct Problem {
    QString table;  // empty for a generator
    QString column; // empty when the whole table (or database) is concerned
    QString what;
    bool stopsRun = true;
    qint64 rows = 0;  // rows that meet it; 0 when it concerns no row
    QStringList keys; // the first few of them: FID, or the row's number
};

// Everything the transfer from dbOld into dbNew would stumble on, found
// without writing: one read-only transaction on each database, each old
// table read once. Both connections must be open and have no transaction
// of their own active.
std::vector<Problem> checkTransfer(db::Database& dbOld, db::Database& dbNew,
    QDate today = QDate::currentDate());

// "TABLE.COLUMN: what — N rows: keys" and the like.
QString describe(const Problem& problem);
