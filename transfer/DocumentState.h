#pragma once

#include <QDate>
#include <QDateTime>

namespace transfer {

// Start of tomorrow on the local calendar less three days: the start of the
// day before yesterday. A document dated strictly before it is old.
QDateTime oldDocumentLimit(QDate today);

// The rule compares the calendar day of the document's date (a NULL date
// reads as 30 December 1899 and so counts as old) with the limit's.
bool isOldDocument(QDate documentDay, QDate today);

} // namespace transfer
