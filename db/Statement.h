#pragma once

#include "db/ParamMarkers.h"
#include "db/SqlType.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace db {

class Database;
class Transaction;

namespace detail {
struct PreparedStatement; // the handle and descriptors of a prepared statement
struct BlobContext;
} // namespace detail

// The inputs of a prepared statement: its text as sent to the server, a "?"
// for each parameter marker, and each marker's input as the server described
// it, before any value was bound.
struct PreparedInputs {
    RewrittenSql text;
    std::vector<SqlType> described;
};

// The text of a statement: a list of lines joined with line breaks. Any
// change tells the owning statement, which closes its open result.
class SqlLines {
public:
    explicit SqlLines(std::function<void()> onChange)
        : onChange_(std::move(onChange))
    {
    }

    void Clear();
    void Add(const QString& line);
    void setText(const QString& text); // replaces all lines by the text's lines
    QString Text() const { return lines_.join('\n'); }
    const QStringList& Lines() const { return lines_; }
    int Count() const { return static_cast<int>(lines_.size()); }

private:
    void changed();
    QStringList lines_;
    std::function<void()> onChange_;
};

// What Query and Sql share: the text, the prepared statement handle, and
// the connection and transaction they run on. Setting the text to exactly
// the text of the prepared statement keeps the statement prepared (its
// parameters return to NULL); any other text frees it before the next
// statement is prepared, so that no prepared statement keeps a table in use
// when DDL follows on the same connection.
class Statement {
public:
    Statement(Database& database, Transaction& transaction, QString name);
    virtual ~Statement(); // frees the handle; never throws
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    QString Name() const { return name_; }
    SqlLines& SQL() { return sql_; }
    const SqlLines& SQL() const { return sql_; }
    Database& database() const { return database_; }
    Transaction& transaction() const { return transaction_; }

    virtual void Close() = 0; // closes an open result; does nothing when closed

    // For Database::Close: closes the result and frees the statement handle
    // before the connection detaches.
    void releaseHandle() noexcept;

protected:
    // Prepares the current text unless it is already prepared. Raises
    // "Cannot perform operation -- DB is not open" and "Transaction is not
    // active" where they apply, and the server's error on a refused text.
    detail::PreparedStatement& prepare();
    // Prepares another text in place of the current one's prepared statement
    // (freed first); it counts as the current text's until the text changes.
    detail::PreparedStatement& prepareInstead(const QString& text);
    // Takes the other statement's prepared statement as that of its current
    // text; returns its own, for the caller to free.
    std::unique_ptr<detail::PreparedStatement> adoptPrepared(Statement& from);
    bool isPrepared() const { return prepared_ != nullptr; }
    // The prepared statement; only while isPrepared().
    detail::PreparedStatement& prepared() const { return *prepared_; }
    // Forgets the result without asking the server (the handle is about to
    // go, or is gone). Derived classes that hold a result override it and
    // call releaseHandle() in their own destructor.
    virtual void discardResult() noexcept { }
    detail::BlobContext blobContext() const;
    // Frees a cursor the server holds open for the statement.
    void closeCursor();

private:
    void textChanged();
    void requireUsable() const;
    std::unique_ptr<detail::PreparedStatement> buildPrepared(const QString& text);

    Database& database_;
    Transaction& transaction_;
    QString name_;
    SqlLines sql_;
    std::unique_ptr<detail::PreparedStatement> prepared_;
    bool textSetAgain_ = false;
};

} // namespace db
