#pragma once

#include "db/AttachBlock.h"
#include "db/ClientHandle.h"

#include <QString>

#include <atomic>
#include <future>
#include <utility>
#include <vector>

namespace db {

class Transaction;
class Statement;

// One attach item as the connection holds it; the value is a copy the
// caller owns.
struct ConnectParam {
    ConnectItem item;
    QString value;
    bool operator==(const ConnectParam&) const = default;
};

// A connection's attach items, in the order they were added. Items are only
// appended; the layer's copies of their values are wiped from memory when
// released, since one of them is the password. Values are kept in the system
// 8-bit code page, as the client library reads them: the ANSI code page on
// Windows, UTF-8 elsewhere (Qt's local 8-bit encoding); on Windows a
// character outside that code page cannot be sent as written.
class ConnectParams {
public:
    explicit ConnectParams(const class Database& owner);
    ConnectParams(const ConnectParams&) = delete;
    ConnectParams& operator=(const ConnectParams&) = delete;

    // "Cannot perform operation -- DB is currently open" while the owning
    // connection is open.
    void Add(ConnectItem item, const QString& value);
    int Count() const { return static_cast<int>(items_.size()); }
    ConnectParam operator[](int index) const;
    const std::vector<AttachItem>& items() const { return items_; } // for the layer

private:
    std::vector<AttachItem> items_;
    const class Database& owner_;
};

// One connection to a database on a Firebird server. Neither copied nor
// moved, since transactions and statements point at it; it must outlive them.
class Database {
public:
    Database(); // Params preset with the character set WIN1251: the character set the layer converts text in
    ~Database(); // closes; never throws
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    QString DatabaseName() const { return databaseName_; }
    void setDatabaseName(
        const QString& name); // "Cannot perform operation -- DB is currently open" while open

    ConnectParams& Params() { return params_; }
    const ConnectParams& Params() const { return params_; }

    bool Connected() const { return handle_ != 0; }
    // true: attach (a failure leaves it closed, the error raised);
    // false: the same as Close.
    void setConnected(bool connected);
    // Closes the open results of every statement on the connection, ends each
    // active transaction by its default action (silently; a failed commit
    // rolls back), detaches. Does nothing when closed.
    void Close();

    int SQLDialect() const { return dialect_; } // 3, or the database's where lower

    // Whether the server still answers on the connection: one round trip,
    // false when closed or when the call fails.
    bool answers();

    // Statements executed on this connection since it was made: one per
    // execute call sent to the server, whatever the statement. The layer
    // counts each through countExecute.
    long long executesSent() const { return executesSent_; }
    void countExecute() { ++executesSent_; }

    // Work another thread does on the connection for its own thread (rows
    // of an INSERT executing while the next ones are laid out): until it is
    // done, the layer's every reach for the connection's handle or one of its
    // transactions' waits for it, so that the connection is never used from
    // two threads at once. Set and cleared (an empty future) on the
    // connection's own thread.
    void setWorkUnderWay(std::shared_future<void> work) noexcept
    {
        workUnderWay_ = std::move(work);
    }
    void awaitWorkUnderWay() const
    {
        if (workUnderWay_.valid())
            workUnderWay_.wait();
    }

    // For the layer: the transactions and statements on the connection, which
    // Close ends and releases before it detaches. Each adds itself when made
    // and removes itself when it goes.
    void addTransaction(Transaction& transaction);
    void removeTransaction(Transaction& transaction);
    void addStatement(Statement& statement);
    void removeStatement(Statement& statement);

private:
    friend struct detail::HandleAccess; // the attachment handle, for the layer
    void attach();
    void detach() noexcept;

    QString databaseName_;
    ConnectParams params_;
    detail::ClientHandle handle_ = 0;
    int dialect_ = 3;
    std::atomic<long long> executesSent_ { 0 };
    std::shared_future<void> workUnderWay_;
    std::vector<Transaction*> transactions_;
    std::vector<Statement*> statements_;
};

} // namespace db
