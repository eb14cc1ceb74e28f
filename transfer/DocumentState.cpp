#include "transfer/DocumentState.h"

#include <optional>

namespace transfer {

QDateTime oldDocumentLimit(QDate today)
{
    return today.addDays(1).startOfDay().addDays(-3);
}

// The limit is a midnight, so a document is old exactly when its calendar
// day lies before the limit's. Days, not instants, are compared: around a
// daylight-saving change a stored reading the local clock skipped is an
// invalid QDateTime, and a skipped midnight moves the limit's instant to
// the first hour of its day; neither may change which day a date is on.
// Working the limit out asks the C library for the time zone several times;
// it is asked again only when today changes, which for a run is at most
// once, at a midnight. (Only a day the zone skips whole has a limit of no
// day; the zone does not change under a run.)
bool isOldDocument(QDate documentDay, QDate today)
{
    thread_local std::optional<QDate> knownToday;
    thread_local QDate knownLimit;
    if (knownToday != today) {
        knownLimit = oldDocumentLimit(today).date();
        knownToday = today;
    }
    return knownLimit > documentDay;
}

} // namespace transfer
