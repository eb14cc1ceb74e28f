#pragma once

namespace db::detail {

// The integer of the first item of an info buffer the server filled
// (isc_database_info, isc_dsql_sql_info): the item, a 2-byte length and the
// value, both little-endian. `absent` when the buffer starts with another
// item, as it does when the server reports none.
int infoInteger(const char* answer, char item, int absent);

} // namespace db::detail
