#pragma once

#include "tests/support/TransferHarness.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <vector>

namespace transfertest {

// What one run over the fixture shop (tests/fixtures/data_2_0_6.sql) into a
// fresh new database gives, written out by hand from the fixture's rows.

// The whole log of the successful run, line by line.
const std::vector<LogLine>& fixtureRunLog();

// The old generators the run advances, in the order it logs them.
extern const QStringList fixtureGeneratorNames;

// Every generator of the new database afterwards.
const std::map<QString, std::int64_t>& generatorsAfterFixtureRun();

} // namespace transfertest
