/*
 * Starts and ends a transaction, with the handle as the record of its state: nonzero while active,
 * 0 otherwise. Commit and Rollback close the statements' results first and clear the handle only
 * after the server has agreed. Destruction goes through endByDefaultAction, which cannot throw and
 * gives up the handle whatever happens. The statement list does not own its entries, and
 * statements must be destroyed before their transaction, since they remove themselves from it.
 */
#include "db/Transaction.h"

#include "db/Database.h"
#include "db/Error.h"
#include "db/Statement.h"
#include "db/TransactionBlock.h"
#include "db/client/Handles.h"
#include "db/client/Status.h"

#include <algorithm>

namespace db {
namespace {

// One database's entry for isc_start_multiple, laid out as the client
// library reads it.
struct TransactionElement {
    isc_db_handle* database;
    ISC_LONG blockLength;
    const char* block;
};

} // namespace

Transaction::Transaction(Database& database, TransactionWords params, DefaultAction defaultAction)
    : database_(database)
    , params_(std::move(params))
    , defaultAction_(defaultAction)
{
    database_.addTransaction(*this);
}

Transaction::~Transaction()
{
    endByDefaultAction();
    database_.removeTransaction(*this);
}

void Transaction::addStatement(Statement& statement)
{
    statements_.push_back(&statement);
}

void Transaction::removeStatement(Statement& statement)
{
    std::erase(statements_, &statement);
}

void Transaction::StartTransaction()
{
    if (Active())
        throw Error(QStringLiteral("Transaction is active"));
    isc_db_handle* databaseHandle = detail::HandleAccess::of(database_);
    const QByteArray block = buildTransactionBlock(params_);
    TransactionElement teb { databaseHandle, static_cast<ISC_LONG>(block.size()),
        block.constData() };
    ISC_STATUS_ARRAY status {};
    // The library writes to a local handle, so a failed start leaves the transaction inactive.
    isc_tr_handle handle = 0;
    isc_start_multiple(status, &handle, 1, &teb);
    check(status);
    handle_ = handle;
}

void Transaction::Commit()
{
    requireActive();
    // An error while closing a result leaves here before the commit, with the transaction still
    // active.
    closeStatements();
    ISC_STATUS_ARRAY status {};
    isc_commit_transaction(status, &handle_);
    check(status);
    handle_ = 0;
}

void Transaction::Rollback()
{
    requireActive();
    closeStatements();
    ISC_STATUS_ARRAY status {};
    isc_rollback_transaction(status, &handle_);
    check(status);
    handle_ = 0;
}

void Transaction::setActive(bool active)
{
    if (active && !Active())
        StartTransaction();
    else if (!active && Active())
        Rollback();
}

} // namespace db

namespace db::detail {

isc_tr_handle* HandleAccess::of(Transaction& transaction)
{
    // The wait comes before the check, so that the state tested is the one after that work has
    // ended.
    transaction.DefaultDatabase().awaitWorkUnderWay();
    transaction.requireActive();
    return &transaction.handle_;
}

} // namespace db::detail

namespace db {

void Transaction::requireActive() const
{
    if (!Active())
        throw Error(QStringLiteral("Transaction is not active"));
}

void Transaction::closeStatements()
{
    for (Statement* statement : statements_)
        statement->Close();
}

void Transaction::endByDefaultAction() noexcept
{
    if (!Active())
        return;
    try {
        closeStatements();
    } catch (...) {
        // Ending the transaction matters more than a result that would not close.
    }
    ISC_STATUS_ARRAY status {};
    // The second status word is the error code, 0 on success. It is tested directly because check
    // would throw. A failed commit falls through to the rollback.
    if (defaultAction_ == DefaultAction::Commit) {
        isc_commit_transaction(status, &handle_);
        if (status[1] == 0) {
            handle_ = 0;
            return;
        }
    }
    ISC_STATUS_ARRAY rollbackStatus {};
    isc_rollback_transaction(rollbackStatus, &handle_);
    if (rollbackStatus[1] != 0) {
        // The server ends the transaction when the attachment goes; the
        // client's handle must go now so that the detach is not refused.
        ISC_STATUS_ARRAY ignored {};
        fb_disconnect_transaction(ignored, &handle_);
    }
    handle_ = 0;
}

} // namespace db
