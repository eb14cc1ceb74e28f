#include "transfer/CopyCompare.h"

namespace transfer {

std::vector<ValueDifference> silentChanges(const QString&, TransferObjects, QDate)
{
    return {};
}

} // namespace transfer
