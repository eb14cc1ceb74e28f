#pragma once

#include "db/Transaction.h"

#include <QStringList>

// The run's two transactions: the old database only read, without waiting
// for locks; the new one written, without waiting for locks, and rolled back
// unless the run commits it.
inline const QStringList trOldReadingParams{"read_committed", "rec_version", "nowait", "read"};
inline constexpr db::DefaultAction trOldReadingDefault = db::DefaultAction::Commit;
inline const QStringList trNewWritingParams{"read_committed", "no_rec_version", "nowait"};
inline constexpr db::DefaultAction trNewWritingDefault = db::DefaultAction::Rollback;
