#pragma once

namespace db {

// The type of a column or parameter as the server describes it, or of a
// value as it is sent: the client library's sqltype (without the nullable
// bit), sqlsubtype, sqlscale and sqllen.
struct SqlType {
    short type = 0; // sqltype without the nullable bit
    short subtype
        = 0; // NUMERIC 1 / DECIMAL 2 for integers; blob subtype; charset (and collation) for text
    short scale = 0;  // negative decimal scale; charset for a text blob
    short length = 0; // bytes as described
    friend bool operator==(const SqlType&, const SqlType&) = default;
};

} // namespace db
