#include "transfer/DocumentState.h"

namespace transfer {

QDateTime oldDocumentLimit(QDate today) { return today.addDays(1).startOfDay().addDays(-3); }

// The limit is a midnight, so a document is old exactly when its calendar
// day lies before the limit's. Days, not instants, are compared: around a
// daylight-saving change a stored reading the local clock skipped is an
// invalid QDateTime, and a skipped midnight moves the limit's instant to
// the first hour of its day; neither may change which day a date is on.
bool isOldDocument(const QDateTime& documentDate, QDate today)
{
    return oldDocumentLimit(today).date() > documentDate.date();
}

} // namespace transfer
