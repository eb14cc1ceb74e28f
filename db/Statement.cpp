/*
 * Prepares a statement's text on the server and keeps it prepared while the text stays the same. A
 * change to the lines reaches textChanged, which closes the result but leaves the handle; prepare
 * later compares texts and either reuses the handle or has buildPrepared make a new one.
 * buildPrepared rewrites the markers, allocates, prepares, describes outputs and inputs, and ties
 * the parameter slots to the input variables. All of this needs an open connection and an active
 * transaction.
 */
#include "db/Statement.h"

#include "db/Database.h"
#include "db/Error.h"
#include "db/InfoBuffer.h"
#include "db/ParamMarkers.h"
#include "db/Transaction.h"
#include "db/Win1251.h"
#include "db/client/Handles.h"
#include "db/client/PreparedStatement.h"
#include "db/client/Status.h"

#include <array>
#include <limits>

namespace db {
namespace detail {

PreparedStatement::~PreparedStatement()
{
    // The handle is still 0 when the allocation failed. Once allocated, it is dropped here even if
    // a later step of buildPrepared throws.
    if (handle == 0)
        return;
    // Fails only when the connection is already gone, and the handle with it.
    ISC_STATUS_ARRAY status {};
    isc_dsql_free_statement(status, &handle, DSQL_drop);
}

} // namespace detail

namespace {

int statementType(isc_stmt_handle* handle)
{
    const char items[] = { isc_info_sql_stmt_type, isc_info_end };
    std::array<char, 16> answer {};
    ISC_STATUS_ARRAY status {};
    isc_dsql_sql_info(
        status, handle, sizeof items, items, static_cast<short>(answer.size()), answer.data());
    check(status);
    return detail::infoInteger(answer.data(), isc_info_sql_stmt_type, 0);
}

// Describes into a descriptor large enough for every variable.
template <typename Describe>
void describeAll(detail::Sqlda& sqlda, Describe describe)
{
    // A descriptor that is too small still learns how many variables there are. With 20 places and
    // 35 columns, a new one of 35 replaces it and the description is asked for again, as the first
    // went with the old descriptor.
    if (sqlda.fits())
        return;
    sqlda = detail::Sqlda(sqlda.count());
    ISC_STATUS_ARRAY status {};
    describe(status, sqlda.get());
    check(status);
}

// Variables with the same marker name share one slot: markers A, B, A give three variables but two
// slots, so setting A once serves both places. The params list owns the slots, and paramsByName
// only points to them.
void bindParams(
    detail::PreparedStatement& prepared, const QStringList& markerNames, Statement& owner)
{
    for (int i = 0; i < prepared.input.count(); ++i) {
        // Every marker has a name; a "?" written into the text has none and
        // stays NULL.
        const QString name = i < markerNames.size() ? markerNames[i] : QString();
        ParamSlot* slot = name.isEmpty() ? nullptr : prepared.paramsByName.value(name);
        if (slot == nullptr) {
            prepared.params.push_back(std::make_unique<ParamSlot>(name, owner));
            slot = prepared.params.back().get();
            if (!name.isEmpty())
                prepared.paramsByName.insert(name, slot);
        }
        slot->addVariable(prepared.input[i]);
    }
    // Resetting waits until each slot has all its variables, so that a shared slot starts them all
    // alike.
    for (const auto& slot : prepared.params)
        slot->reset();
}

} // namespace

void SqlLines::Clear()
{
    lines_.clear();
    changed();
}

void SqlLines::Add(const QString& line)
{
    lines_.append(line);
    changed();
}

void SqlLines::setText(const QString& text)
{
    // Splitting an empty text would give one empty line; here it gives none, so Count() is 0.
    lines_ = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    changed();
}

void SqlLines::changed()
{
    if (onChange_)
        onChange_();
}

Statement::Statement(Database& database, Transaction& transaction, QString name)
    : database_(database)
    , transaction_(transaction)
    , name_(std::move(name))
    , sql_([this] { textChanged(); })
{
    database_.addStatement(*this);
    transaction_.addStatement(*this);
}

Statement::~Statement()
{
    // During this destructor a virtual call no longer reaches a derived class, so a class that
    // holds a result must already have called releaseHandle itself. The second call then finds no
    // handle to free.
    releaseHandle();
    database_.removeStatement(*this);
    transaction_.removeStatement(*this);
}

void Statement::releaseHandle() noexcept
{
    discardResult();
    prepared_.reset();
}

void Statement::textChanged()
{
    // The handle is kept because the text may be on its way back to what it was: Clear followed by
    // Add of the same line comes here twice, and prepare still finds the statement prepared.
    textSetAgain_ = true;
    Close();
}

void Statement::requireUsable() const
{
    if (!database_.Connected())
        throw Error(QStringLiteral("Cannot perform operation -- DB is not open"));
    if (!transaction_.Active())
        throw Error(QStringLiteral("Transaction is not active"));
}

detail::PreparedStatement& Statement::prepare()
{
    requireUsable();
    // Equal lists settle the matter without joining them. The joined texts are compared as well
    // because the same text can be split differently: one added line holding a line break equals
    // two separate lines.
    if (prepared_
        && (prepared_->lines == sql_.Lines() || prepared_->lines.join('\n') == sql_.Text())) {
        // Parameters are reset only after the text was set again; running the statement repeatedly
        // keeps their values.
        if (textSetAgain_) {
            for (const auto& slot : prepared_->params)
                slot->reset();
            textSetAgain_ = false;
        }
        return *prepared_;
    }
    // The old statement goes first: while prepared it keeps its tables in
    // use, and DDL on them would be refused.
    prepared_.reset();
    prepared_ = buildPrepared(sql_.Text());
    textSetAgain_ = false;
    return *prepared_;
}

detail::PreparedStatement& Statement::prepareInstead(const QString& text)
{
    requireUsable();
    prepared_.reset();
    prepared_ = buildPrepared(text);
    textSetAgain_ = false;
    return *prepared_;
}

// The other statement is left unprepared. Recording this statement's lines makes the next
// prepare() accept the adopted handle, and clearing the flag keeps that call from resetting the
// parameter values that came with it.
std::unique_ptr<detail::PreparedStatement> Statement::adoptPrepared(Statement& from)
{
    std::unique_ptr<detail::PreparedStatement> own
        = std::exchange(prepared_, std::move(from.prepared_));
    if (prepared_)
        prepared_->lines = sql_.Lines();
    textSetAgain_ = false;
    return own;
}

std::unique_ptr<detail::PreparedStatement> Statement::buildPrepared(const QString& sqlText)
{
    auto prepared = std::make_unique<detail::PreparedStatement>();
    // These are the statement's own lines even when prepareInstead passes another text, so
    // prepare() goes on returning that substitute until the lines change.
    prepared->lines = sql_.Lines();
    RewrittenSql rewritten = rewriteParamMarkers(sqlText);
    const QByteArray text = encodeWin1251(rewritten.text);
    const unsigned short length = detail::wholeTextLength(text);
    const auto dialect = static_cast<unsigned short>(database_.SQLDialect());
    isc_db_handle* databaseHandle = detail::HandleAccess::of(database_);
    isc_tr_handle* transactionHandle = detail::HandleAccess::of(transaction_);

    ISC_STATUS_ARRAY status {};
    isc_dsql_allocate_statement(status, databaseHandle, &prepared->handle);
    check(status);
    // The prepare call fills this descriptor itself, so a statement of up to 20 columns needs no
    // second describe.
    prepared->output = detail::Sqlda(20);
    isc_dsql_prepare(status, transactionHandle, &prepared->handle, length, text.constData(),
        dialect, prepared->output.get());
    check(status);
    describeAll(prepared->output, [&](ISC_STATUS* s, XSQLDA* sqlda) {
        isc_dsql_describe(s, &prepared->handle, SQLDA_VERSION1, sqlda);
    });
    // One place per named marker; a literal "?" can make the server report more, which describeAll
    // then provides for.
    prepared->input = detail::Sqlda(static_cast<int>(rewritten.markerNames.size()));
    isc_dsql_describe_bind(status, &prepared->handle, SQLDA_VERSION1, prepared->input.get());
    check(status);
    describeAll(prepared->input, [&](ISC_STATUS* s, XSQLDA* sqlda) {
        isc_dsql_describe_bind(s, &prepared->handle, SQLDA_VERSION1, sqlda);
    });
    prepared->type = statementType(&prepared->handle);
    prepared->columns = detail::describeColumns(prepared->output);
    prepared->row.bind(prepared->output);
    for (int i = 0; i < prepared->input.count(); ++i)
        prepared->inputs.described.push_back(detail::typeOf(prepared->input[i]));
    bindParams(*prepared, rewritten.markerNames, *this);
    // Moved last, because bindParams still reads the marker names.
    prepared->inputs.text = std::move(rewritten);
    return prepared;
}

detail::BlobContext Statement::blobContext() const
{
    return detail::BlobContext { detail::HandleAccess::of(database_),
        detail::HandleAccess::of(transaction_) };
}

void Statement::closeCursor()
{
    ISC_STATUS_ARRAY status {};
    // DSQL_close ends only the cursor and leaves the statement prepared for another run, unlike
    // DSQL_drop. The caller must hold a prepared statement.
    isc_dsql_free_statement(status, &prepared_->handle, DSQL_close);
    check(status);
}

// The library takes a 16-bit length, where 0 means that the text runs to its terminating NUL. A
// text of 65535 bytes passes its length, and one of 65536 passes 0. A NUL inside the longer text
// would cut it short, so that is refused.
unsigned short detail::wholeTextLength(const QByteArray& text)
{
    constexpr qsizetype longest = std::numeric_limits<unsigned short>::max();
    if (text.size() <= longest)
        return static_cast<unsigned short>(text.size());
    if (text.contains('\0'))
        throw Error(QStringLiteral("The statement text is %1 bytes long and holds a NUL "
                                   "character; at most %2 bytes of such a text can be passed "
                                   "to the client library")
                        .arg(text.size())
                        .arg(longest));
    return 0;
}

} // namespace db
