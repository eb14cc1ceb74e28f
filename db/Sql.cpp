/*
 * Runs a statement and keeps at most one row of its output. ParamByName prepares the text and
 * hands out a Param that writes straight into the statement's slot; ExecQuery then creates the
 * pending blobs and executes. executeWith takes the same execution path with the caller's values
 * swapped in for one run. A SELECT's first row or a procedure's output is packed into bytes and
 * decoded into cells, which the field methods read until Close or the next execution.
 */
#include "db/Sql.h"

#include "db/Database.h"
#include "db/Error.h"
#include "db/Transaction.h"
#include "db/client/Handles.h"
#include "db/client/ParamSlot.h"
#include "db/client/PreparedStatement.h"
#include "db/client/Sqlda.h"
#include "db/client/Status.h"

#include <QScopeGuard>

#include <utility>
#include <vector>

namespace db {

// The executor's current row: a SELECT's or an executed procedure's.
struct Sql::State {
    bool open = false; // a SELECT's cursor
    std::vector<char> row;
    std::vector<detail::Cell> cells; // all NULL when the SELECT gave no row; none before ExecQuery
};

namespace {

bool isQuoted(const QString& name)
{
    // The size check keeps a lone quote character from counting as both the opening and the
    // closing one.
    return name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"'));
}

// The transfer's names are upper case already: they are looked up as they
// are, without a copy, once per parameter and row.
bool isUpperCase(const QString& name)
{
    for (const QChar c : name) {
        if (c.isLower())
            return false;
    }
    return true;
}

// How ParamByName compares names: '"Name"' as written, any other upper-cased.
QString normalizedName(const QString& name)
{
    // For example, "a""b" in its outer quotes becomes a"b with its case kept, while unquoted id
    // becomes ID.
    if (isQuoted(name))
        return name.mid(1, name.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return isUpperCase(name) ? name : name.toUpper();
}

} // namespace

// Holds no value of its own: copies of a Param, and others got for the same name, write to the
// same slot.
Param::Param(ParamSlot* slot)
    : slot_(slot)
{
}

QString Param::Name() const
{
    return slot_->name();
}

bool Param::IsNull() const
{
    return slot_->isNull();
}

void Param::setNull()
{
    slot_->setNull();
}

void Param::setAsString(const QString& value)
{
    slot_->setText(value);
}

void Param::setAsInteger(std::int32_t value)
{
    slot_->setInteger(value);
}

void Param::setAsVariant(const Value& value)
{
    slot_->setValue(value);
}

void Param::setAsDateTime(const QDateTime& value)
{
    slot_->setDateTime(value);
}

Sql::Sql(Database& database, Transaction& transaction, QString name)
    : Statement(database, transaction, std::move(name))
    , state_(std::make_unique<State>())
{
}

Sql::~Sql()
{
    // Done here because a virtual call made from the base destructor would no longer reach this
    // class's overrides, and state_ would be gone.
    releaseHandle();
}

Param Sql::ParamByName(const QString& name)
{
    detail::PreparedStatement& statement = prepare();
    ParamSlot* slot = statement.paramsByName.value(normalizedName(name));
    if (slot == nullptr)
        throw Error(QStringLiteral("Field \"%1\" not found").arg(name));
    return Param(slot);
}

void Sql::ExecQuery()
{
    // Only a SELECT sets this, so a procedure or an INSERT can be run again without Close.
    if (state_->open)
        throw Error(QStringLiteral("IBSQL Open"));
    detail::PreparedStatement& statement = prepare();
    for (const auto& slot : statement.params)
        slot->createPendingBlob();
    executePrepared();
}

void Sql::executePrepared()
{
    detail::PreparedStatement& statement = prepared();
    // Sized before the execution, so no value of an earlier row survives and FieldCount gives the
    // column count even when the SELECT finds nothing.
    state_->cells.assign(statement.columns.size(), detail::Cell {});
    ISC_STATUS_ARRAY status {};
    isc_tr_handle* transactionHandle = detail::HandleAccess::of(transaction());
    database().countExecute();
    if (statement.returnsRows()) {
        isc_dsql_execute(status, transactionHandle, &statement.handle, SQLDA_VERSION1,
            statement.input.getOrNull());
        check(status);
        // Set once the server has accepted the execute but before the fetch, so that the Close
        // below also closes the cursor if the fetch fails.
        state_->open = true;
        try {
            fetchFirstRow();
        } catch (...) {
            // A SELECT that failed is not left open, so that the next
            // ExecQuery runs; the server's error is the one to report.
            try {
                Close();
            } catch (...) {
            }
            throw;
        }
        return;
    }
    // A procedure returns its values with the execute itself, so there is no cursor to fetch from
    // or close.
    const bool hasOutput
        = statement.type == isc_info_sql_stmt_exec_procedure && statement.output.count() > 0;
    isc_dsql_execute2(status, transactionHandle, &statement.handle, SQLDA_VERSION1,
        statement.input.getOrNull(), hasOutput ? statement.output.get() : nullptr);
    check(status);
    if (hasOutput)
        keepRow();
}

const PreparedInputs* Sql::preparedInputs() const
{
    return isPrepared() ? &prepared().inputs : nullptr;
}

BoundInput Sql::boundInput(int input) const
{
    const XSQLVAR& var = prepared().input[input];
    return BoundInput { detail::typeOf(var), var.sqlind != nullptr && *var.sqlind < 0, var.sqldata,
        detail::dataSize(var) };
}

void Sql::executeWith(std::span<const BoundInput> inputs)
{
    // The prepared check comes first because the count can only be asked of a prepared statement.
    if (!isPrepared() || std::cmp_not_equal(inputs.size(), prepared().input.count()))
        throw Error(QStringLiteral("%1: %2 values given for a statement that takes %3")
                        .arg(Name())
                        .arg(inputs.size())
                        .arg(isPrepared() ? prepared().input.count() : 0));
    detail::Sqlda& input = prepared().input;
    const int count = input.count();
    // Copies the descriptors, not the bytes they point to; the bound values stay where they are
    // while other pointers take their place.
    std::vector<XSQLVAR> bound(&input[0], &input[0] + count);
    std::vector<short> indicators(inputs.size());
    // Runs on an exception too, and before the indicators declared above it are destroyed, so no
    // descriptor is left pointing at them.
    const auto putBack = qScopeGuard([&] {
        for (int i = 0; i < count; ++i)
            input[i] = bound[static_cast<std::size_t>(i)];
    });
    for (int i = 0; i < count; ++i) {
        const BoundInput& value = inputs[static_cast<std::size_t>(i)];
        XSQLVAR& var = input[i];
        detail::setType(var, value.type);
        // The client library only reads an input's bytes.
        var.sqldata = const_cast<char*>(value.data);
        indicators[static_cast<std::size_t>(i)] = value.null ? -1 : 0;
        var.sqlind = &indicators[static_cast<std::size_t>(i)];
    }
    executePrepared();
}

// The first row at once, so that whatever the SELECT does (GEN_ID) is done.
void Sql::fetchFirstRow()
{
    detail::PreparedStatement& statement = prepared();
    ISC_STATUS_ARRAY status {};
    const ISC_STATUS fetched
        = isc_dsql_fetch(status, &statement.handle, SQLDA_VERSION1, statement.output.get());
    // 100 means there are no more rows: the cells then stay NULL, and the SELECT still counts as
    // open until Close.
    if (fetched != 100) {
        check(status);
        keepRow();
    }
}

void Sql::keepRow()
{
    // appendRow adds to the end, so the previous row's bytes must go first.
    state_->row.clear();
    detail::appendRow(prepared().output, blobContext(), state_->row);
    detail::readRow(state_->row.data(), state_->cells);
}

void Sql::Close()
{
    // Read before discardResult clears it. The result is forgotten before the server is asked, so
    // a failing closeCursor still leaves the executor closed.
    const bool cursorOpen = state_->open;
    discardResult();
    if (cursorOpen)
        closeCursor();
}

void Sql::discardResult() noexcept
{
    state_->open = false;
    state_->cells.clear();
}

bool Sql::Open() const
{
    return state_->open;
}

int Sql::FieldCount() const
{
    return static_cast<int>(state_->cells.size());
}

Field Sql::Fields(int index) const
{
    // An empty list that outlives the call, so both branches below give a reference and no columns
    // are copied.
    static const std::vector<detail::ResultColumn> notPrepared;
    return detail::fieldAt(
        Name(), isPrepared() ? prepared().columns : notPrepared, state_->cells, index);
}

Field Sql::FieldByName(const QString& name) const
{
    if (isPrepared()) {
        if (const auto field = detail::findField(prepared().columns, state_->cells, name))
            return *field;
    }
    throw Error(QStringLiteral("Field \"%1\" not found").arg(name));
}

} // namespace db
