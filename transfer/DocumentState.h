#pragma once

#include <QDate>
#include <QDateTime>

namespace transfer {

// Start of tomorrow on the local calendar less three days: the start of the
// day before yesterday. A document dated strictly before it is old.
QDateTime oldDocumentLimit(QDate today);

// A NULL date reads as 30 December 1899 and so counts as old.
bool isOldDocument(const QDateTime& documentDate, QDate today);
// The same for the document's calendar day, as the rule compares days.
bool isOldDocument(QDate documentDay, QDate today);

} // namespace transfer
