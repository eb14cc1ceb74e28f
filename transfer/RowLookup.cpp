#include "transfer/RowLookup.h"

#include "transfer/RowHelpers.h"

#include <cstring>

namespace transfer {

namespace {

// The entry for the name: by the literal's address, which a step passes
// for every row, else by its letters.
template <typename Found>
const Found* lookUp(const std::vector<Found>& found, const char* name)
{
    for (const Found& entry : found) {
        if (entry.name == name)
            return &entry;
    }
    for (const Found& entry : found) {
        if (std::strcmp(entry.name, name) == 0)
            return &entry;
    }
    return nullptr;
}

} // namespace

RowLookup::RowLookup(const db::Query& qry, db::Sql& sql)
    : qry_(qry)
    , sql_(sql)
{
}

void RowLookup::setLines(const QStringList& lines)
{
    if (linesSet_)
        return;
    transfer::setLines(sql_, lines);
    linesSet_ = true;
}

db::Field RowLookup::field(const char* name)
{
    if (const FoundField* found = lookUp(fields_, name))
        return qry_.Fields(found->index);
    const int index = qry_.FieldIndex(QLatin1String(name)); // a missing column fails here
    fields_.push_back(FoundField { name, index });
    return qry_.Fields(index);
}

db::Param RowLookup::param(const char* name)
{
    if (const FoundParam* found = lookUp(params_, name))
        return found->param;
    const db::Param param = sql_.ParamByName(QLatin1String(name)); // prepares at the first row
    params_.push_back(FoundParam { name, param });
    return param;
}

} // namespace transfer
