#pragma once

#include "db/Statement.h"
#include "db/Value.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace db {

struct ResultColumn;
struct Cell;

// One column of a result, at the current row of its query or executor. Valid
// until the row moves or the result closes.
class Field {
public:
    QString FieldName() const;          // as the server reports it
    bool IsNull() const;
    QString AsString() const;           // NULL: empty; CHAR keeps its trailing blanks
    std::int32_t AsInteger() const;     // NULL: 0; out of 32-bit range: an error naming the column
    Value AsVariant() const;            // NULL stays NULL
    QDateTime AsDateTime() const;       // NULL: 30 December 1899 00:00

private:
    friend class Query;
    friend class Sql;
    Field(const ResultColumn* column, const Cell* cell);
    const ResultColumn* column_;
    const Cell* cell_;
};

// The buffered reading query: Open executes the SELECT and reads its first
// row, FetchAll reads every row into memory, First and Next move over them.
class Query : public Statement {
public:
    Query(Database& database, Transaction& transaction, QString name = "qryOldReading");
    ~Query() override;

    void Open(); // does nothing when open
    void Close() override;
    bool Active() const; // open

    void FetchAll();
    int RecordCount() const; // rows fetched so far
    void First();
    void Next();   // after the last row only marks the end
    bool Eof() const;

    int FieldCount() const;
    Field Fields(int index) const;
    // Case-insensitive; a missing name fails with
    // "<query name>: Field '<name>' not found".
    Field FieldByName(const QString& name) const;

protected:
    void discardResult() noexcept override;

private:
    struct Result;
    bool fetchRow();
    void keepCurrentRow();
    void closeQuietly() noexcept;
    void moveTo(int row);
    const Result& openResult() const;
    std::unique_ptr<Result> result_;
};

} // namespace db
