#pragma once

#include <QString>

// The rows of a generated shop for the benchmarks, as a script for the
// server to run after the old schema: one user, one goods group, and goods,
// document headers and document contents in the numbers given, with the
// generators of those three tables set past them. The server makes the rows
// itself, so a shop of hundreds of thousands of rows takes seconds.
QString generatedShop(int goods, int documents, int contents);
