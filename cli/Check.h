#pragma once

#include "transfer/Rehearsal.h"

#include <QString>

using transfer::CheckResult;
using transfer::checkTransfer;
using transfer::Problem;

// "ОШИБКА  TABLE.COLUMN: cause — строк: N", then the first few rows with the
// server's whole message, and how many more.
QString describe(const Problem& problem);
