#pragma once

#include <QString>

#include <ibase.h>

namespace db {

// Whether the status vector holds an error.
bool failed(const ISC_STATUS* status);

// Throws Error when the status vector holds an error; returns otherwise.
void check(const ISC_STATUS* status);

// The message of a status vector: the client library's text lines for it
// (fb_interpret), joined with CR LF, none added after a line that ends in LF.
// Where a later line names a missing generator, table or procedure, the
// lines naming it come first.
QString statusMessage(const ISC_STATUS* status);

} // namespace db
