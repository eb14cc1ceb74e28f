#pragma once

#include "tests/transfer/TransferHarness.h"

#include <vector>

namespace transfertest {

// The log lines of a successful run over the given old database, built from
// its rows in the order the database returns them. A table that cannot be
// read contributes no row lines.
std::vector<LogLine> expectedRunLog(const testsupport::TempDatabase& oldFile);

// The names the old database gives its generators matching 'GEN_%', in its
// order, padded as its fixed-width column holds them.
QStringList oldGeneratorNames(const testsupport::TempDatabase& oldFile);

} // namespace transfertest
