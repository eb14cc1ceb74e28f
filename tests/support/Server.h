#pragma once

#include <QString>

namespace testsupport {

// What the server of the tests (testServer) is, as it tells it; asked once
// per test program, on a database made for the asking.
struct ServerTraits {
    int majorVersion = 0;
    int generatorNameLength = 0; // the declared length of RDB$GENERATOR_NAME
};
const ServerTraits& testServerTraits();

// A generator's name as the server reads RDB$GENERATOR_NAME: padded to the
// column's length.
QString paddedGeneratorName(const QString& name);

// Firebird 4 and later carry out a dropped key at the commit: until then
// it still guards the transaction's own inserts.
bool serverKeepsDroppedKeys();

} // namespace testsupport
