#pragma once

#include "db/ClientHandle.h"
#include "db/TransactionBlock.h"

#include <QString>

#include <vector>

namespace db {

class Database;
class Statement;

enum class DefaultAction { Commit, Rollback };

// A transaction on one connection (which must outlive it), started with the
// parameter words given, in their order.
class Transaction {
public:
    Transaction(Database& database, TransactionWords params, DefaultAction defaultAction);
    ~Transaction(); // ends an active transaction by its default action; never throws
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    Database& DefaultDatabase() const { return database_; }
    const TransactionWords& Params() const { return params_; }
    DefaultAction defaultAction() const { return defaultAction_; }

    // "Transaction is active" when active; "Cannot perform operation -- DB
    // is not open" when its connection is closed.
    void StartTransaction();
    // "Transaction is not active" when inactive. Both first close the open
    // results of the transaction's statements. A failed commit raises and
    // leaves the transaction active.
    void Commit();
    void Rollback();

    bool Active() const { return handle_ != 0; }
    void setActive(bool active); // true: start unless active; false: roll back

    // For the layer: ends an active transaction by its default action, when
    // its connection closes.
    void endByDefaultAction() noexcept;
    // For the layer: the statements on the transaction, whose results Commit
    // and Rollback close. Each adds itself when made and removes itself when
    // it goes.
    void addStatement(Statement& statement);
    void removeStatement(Statement& statement);

private:
    friend struct detail::HandleAccess; // the transaction handle, for the layer
    void closeStatements();             // a statement's error while closing propagates
    void requireActive() const;

    Database& database_;
    TransactionWords params_;
    DefaultAction defaultAction_;
    detail::ClientHandle handle_ = 0;
    std::vector<Statement*> statements_;
};

} // namespace db
