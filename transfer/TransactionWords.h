#pragma once

#include "db/Transaction.h"

// The run's two transactions: the old database only read, without waiting
// for locks; the new one written, without waiting for locks, and rolled back
// unless the run commits it.
inline const db::TransactionWords trOldReadingParams { db::TransactionWord::ReadCommitted,
    db::TransactionWord::RecVersion, db::TransactionWord::NoWait, db::TransactionWord::Read };
inline constexpr db::DefaultAction trOldReadingDefault = db::DefaultAction::Commit;
inline const db::TransactionWords trNewWritingParams { db::TransactionWord::ReadCommitted,
    db::TransactionWord::NoRecVersion, db::TransactionWord::NoWait };
inline constexpr db::DefaultAction trNewWritingDefault = db::DefaultAction::Rollback;

// The one snapshot in which check and verify read a database: one state of
// the data, nothing written.
inline const db::TransactionWords snapshotReadWords { db::TransactionWord::Concurrency,
    db::TransactionWord::NoWait, db::TransactionWord::Read };
