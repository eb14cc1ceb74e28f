/*
 * Asks the test server for its version and name length once, through a temporary database, and
 * answers the other questions from that stored result.
 */
#include "tests/support/Server.h"

#include "tests/support/Rows.h"
#include "tests/support/TempDatabase.h"

namespace testsupport {

const ServerTraits& testServerTraits()
{
    // Initialized on the first call only; if the probe throws, the next call tries again.
    static const ServerTraits traits = [] {
        const TempDatabase probe;
        const Rows answer = readRows(probe,
            "SELECT RDB$GET_CONTEXT('SYSTEM', 'ENGINE_VERSION'), F.RDB$CHARACTER_LENGTH "
            "FROM RDB$RELATION_FIELDS R JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE "
            "WHERE R.RDB$RELATION_NAME = 'RDB$GENERATORS' AND R.RDB$FIELD_NAME = 'RDB$GENERATOR_NAME'");
        ServerTraits found;
        const std::vector<db::Value>& row = answer.rows.at(0);
        // The part before the first dot: "3.0.7" gives 3.
        found.majorVersion = row.at(0).text().section('.', 0, 0).toInt();
        found.generatorNameLength = row.at(1).type() == db::Value::Type::BigInt
            ? static_cast<int>(row.at(1).bigInt())
            : row.at(1).integer();
        return found;
    }();
    return traits;
}

QString paddedGeneratorName(const QString& name)
{
    // With a length of 31, a name of 5 characters gets 26 blanks; a longer name is not cut.
    return name.leftJustified(testServerTraits().generatorNameLength);
}

bool serverKeepsDroppedKeys()
{
    return testServerTraits().majorVersion >= 4;
}

} // namespace testsupport
