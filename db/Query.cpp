#include "db/Query.h"

#include "db/Database.h"
#include "db/Error.h"
#include "db/PreparedStatement.h"
#include "db/Transaction.h"

namespace db {

// The rows read so far, packed one after the other, and the cursor over them.
struct Query::Result {
    std::vector<char> rows;
    std::vector<std::size_t> starts; // of each row in rows
    std::vector<detail::Cell> cells;         // of the current row
    int current = -1;
    bool eof = true;
    bool cursorOpen = false; // the server still has rows for us
};

Query::Query(Database& database, Transaction& transaction, QString name)
    : Statement(database, transaction, std::move(name))
{
}

Query::~Query()
{
    releaseHandle();
}

void Query::Open()
{
    if (result_)
        return;
    detail::PreparedStatement& statement = prepare();
    if (!statement.returnsRows())
        throw Error(QStringLiteral("%1: Open needs a SELECT statement").arg(Name()));
    ISC_STATUS_ARRAY status{};
    database().countExecute();
    isc_dsql_execute(status, transaction().nativeHandle(), &statement.handle, SQLDA_VERSION1,
                     statement.input.getOrNull());
    check(status);
    result_ = std::make_unique<Result>();
    result_->cursorOpen = true;
    result_->cells.resize(statement.columns.size());
    try {
        fetchRow();
    } catch (...) {
        closeQuietly();
        throw;
    }
    First();
}

void Query::Close()
{
    if (!result_)
        return;
    const bool cursorOpen = result_->cursorOpen;
    result_.reset();
    if (cursorOpen)
        closeCursor();
}

// After a failed Open the server's error is the one to report, not a
// failure to close the cursor it left.
void Query::closeQuietly() noexcept
{
    try {
        Close();
    } catch (...) {
        // Close forgets the result before it asks the server.
    }
}

void Query::discardResult() noexcept
{
    result_.reset();
}

bool Query::Active() const
{
    return result_ != nullptr;
}

bool Query::fetchRow()
{
    Result& result = *result_;
    if (!result.cursorOpen)
        return false;
    detail::PreparedStatement& statement = prepared();
    ISC_STATUS_ARRAY status{};
    const ISC_STATUS fetched =
        isc_dsql_fetch(status, &statement.handle, SQLDA_VERSION1, statement.output.get());
    if (fetched == 100) {
        result.cursorOpen = false;
        closeCursor();
        return false;
    }
    check(status);
    const std::size_t start = result.rows.size();
    try {
        detail::appendRow(statement.output, blobContext(), result.rows);
    } catch (...) {
        result.rows.resize(start); // no half row
        keepCurrentRow();
        throw;
    }
    result.starts.push_back(start);
    keepCurrentRow();
    return true;
}

// Appending may have moved the rows: the current row's cells must follow.
void Query::keepCurrentRow()
{
    Result& result = *result_;
    if (result.current >= 0)
        detail::readRow(result.rows.data() + result.starts[static_cast<std::size_t>(result.current)],
                        result.cells);
}

void Query::FetchAll()
{
    openResult();
    while (fetchRow()) {
    }
}

int Query::RecordCount() const
{
    return result_ ? static_cast<int>(result_->starts.size()) : 0;
}

void Query::moveTo(int row)
{
    Result& result = *result_;
    result.current = row;
    result.eof = false;
    detail::readRow(result.rows.data() + result.starts[static_cast<std::size_t>(row)], result.cells);
}

void Query::First()
{
    openResult();
    if (result_->starts.empty())
        result_->eof = true;
    else
        moveTo(0);
}

void Query::Next()
{
    const Result& result = openResult();
    if (result.eof)
        return;
    const int next = result.current + 1;
    if (next < RecordCount() || fetchRow())
        moveTo(next);
    else
        result_->eof = true;
}

bool Query::Eof() const
{
    return !result_ || result_->eof;
}

int Query::FieldCount() const
{
    return static_cast<int>(openResult().cells.size());
}

Field Query::Fields(int index) const
{
    const Result& result = openResult();
    return detail::fieldAt(Name(), prepared().columns, result.cells, index);
}

Field Query::FieldByName(const QString& name) const
{
    return Fields(FieldIndex(name));
}

int Query::FieldIndex(const QString& name) const
{
    const Result& result = openResult();
    const int index = detail::findColumn(prepared().columns, result.cells.size(), name);
    if (index < 0)
        throw Error(QStringLiteral("%1: Field '%2' not found").arg(Name(), name));
    return index;
}

const Query::Result& Query::openResult() const
{
    if (!result_)
        throw Error(QStringLiteral("%1: Cannot perform this operation on a closed dataset")
                        .arg(Name()));
    return *result_;
}

} // namespace db
