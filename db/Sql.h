#pragma once

#include "db/Field.h"
#include "db/Statement.h"
#include "db/Value.h"

#include <QDateTime>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace db {

class ParamSlot;

// The value of one input of a prepared statement as it is bound: the type it
// goes in, NULL or not, and the bytes the client library reads for it (a
// VARCHAR's length word first; a NULL's bytes are not read).
struct BoundInput {
    SqlType type;
    bool null = true;
    const char* data = nullptr;
    std::size_t size = 0;
};

// One named parameter of the executor, valid until the executor's text
// changes. A setter clears NULL and sends the value in its own type; the
// server converts it to the column's type.
class Param {
public:
    QString Name() const;
    bool IsNull() const;
    void setNull();
    // Empty text stays empty for a text or blob parameter and is NULL for any
    // other. Text longer than a text parameter allows fails: "Trying to store
    // a string of length %d into a field that can only contain %d" (bytes).
    void setAsString(const QString& value);
    void setAsInteger(std::int32_t value);
    void setAsVariant(const Value& value); // NULL stays NULL
    void setAsDateTime(const QDateTime& value);

private:
    friend class Sql;
    explicit Param(ParamSlot* slot);
    ParamSlot* slot_;
};

// The statement executor: runs INSERT, UPDATE, DDL, GRANT and EXECUTE
// PROCEDURE once; a SELECT opens its result with the first row fetched, and
// stays open until Close ("IBSQL Open" for an ExecQuery before that).
class Sql : public Statement {
public:
    Sql(Database& database, Transaction& transaction, QString name);
    ~Sql() override;

    // Prepares when needed; a missing name fails: 'Field "<name>" not found'.
    // Unquoted names compare upper-cased; '"Name"' finds a quoted marker.
    Param ParamByName(const QString& name);
    void ExecQuery();
    void Close() override;
    bool Open() const; // a SELECT's result is open

    int FieldCount() const; // of the current row: a SELECT's or a procedure's
    Field Fields(int index) const;
    Field FieldByName(const QString& name) const; // missing: 'Field "<name>" not found'

    // For rows of the prepared statement sent together (InsertBatch): its
    // inputs as prepared, none when it is not; valid until the text changes.
    const PreparedInputs* preparedInputs() const;
    // The value each input holds now, by its place in marker order; only
    // while prepared.
    BoundInput boundInput(int input) const;
    // Executes the prepared statement once with these values, one per input
    // in marker order, in place of the bound ones, which stay bound. Each
    // value goes in the type given, for the server to convert; nothing is
    // written into a blob here.
    void executeWith(std::span<const BoundInput> inputs);

protected:
    void discardResult() noexcept override;

private:
    struct State;
    // Runs the prepared statement with its inputs as they are bound.
    void executePrepared();
    void fetchFirstRow();
    void keepRow();
    std::unique_ptr<State> state_;
};

} // namespace db
