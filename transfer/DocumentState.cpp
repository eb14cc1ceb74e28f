#include "transfer/DocumentState.h"

namespace transfer {

QDateTime oldDocumentLimit(QDate today) { return today.addDays(1).startOfDay().addDays(-3); }

bool isOldDocument(const QDateTime& documentDate, QDate today)
{
    return oldDocumentLimit(today) > documentDate;
}

} // namespace transfer
