#pragma once

#include "db/Field.h"
#include "db/Statement.h"
#include "db/Value.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <memory>

namespace db {

class ParamSlot;
class InsertBatch;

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

    int FieldCount() const;               // of the current row: a SELECT's or a procedure's
    Field Fields(int index) const;
    Field FieldByName(const QString& name) const; // missing: 'Field "<name>" not found'

protected:
    void discardResult() noexcept override;

private:
    // Takes the prepared INSERT's bound parameters as rows of a batch, and
    // sends them again through this executor one by one.
    friend class InsertBatch;
    struct State;
    // Runs the prepared statement with its inputs as they are bound.
    void executePrepared();
    void fetchFirstRow();
    void keepRow();
    std::unique_ptr<State> state_;
};

} // namespace db
