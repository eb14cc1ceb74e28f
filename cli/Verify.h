#pragma once

#include "transfer/Verification.h"

#include <QString>

#include <vector>

using transfer::TableComparison;
using transfer::verifyTransfer;

// The comparison as a table of text, one line per copied table.
QString formatComparison(const std::vector<TableComparison>& tables);
