#pragma once

#include "transfer/Transfer.h"

#include <QDate>
#include <QString>

#include <vector>

namespace transfer {

// One value of a copied row that the new database holds otherwise than the
// run sent it.
struct ValueDifference {
    QString table;
    QString key;    // the row's FID, or "#n" (its place) in a table without one
    QString column; // the new column
    QString sent;   // the value as the run sends it, as text; "NULL" for NULL
    QString stored; // the value the new database holds, as text
};

// Values the server accepted but changed: the rows the copy step of `table`
// has just written into the new database, read through the run's writing
// transaction, against what the step sends for the old rows, read through
// the reading transaction. The corrections made after the copy are not
// looked at.
std::vector<ValueDifference> silentChanges(const QString& table, TransferObjects objects,
    QDate today);

} // namespace transfer
