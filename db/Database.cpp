#include "db/Database.h"

#include "db/AttachBlock.h"
#include "db/Error.h"
#include "db/InfoBuffer.h"
#include "db/SecretBytes.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "db/client/Handles.h"
#include "db/client/Status.h"

#include <algorithm>
#include <array>
#include <limits>

namespace db {
namespace {

const QString dbIsOpen = QStringLiteral("Cannot perform operation -- DB is currently open");
const QString dbIsNotOpen = QStringLiteral("Cannot perform operation -- DB is not open");

// The database's SQL dialect from isc_database_info; 1 where the server
// reports none (only dialect 1 databases lack it).
int databaseDialect(isc_db_handle* handle)
{
    const char items[] = { isc_info_db_sql_dialect, isc_info_end };
    std::array<char, 32> answer {};
    ISC_STATUS_ARRAY status {};
    isc_database_info(
        status, handle, sizeof items, items, static_cast<short>(answer.size()), answer.data());
    check(status);
    return detail::infoInteger(answer.data(), isc_info_db_sql_dialect, 1);
}

// The client call takes the name's length as a 16-bit signed number and
// reads a name of length 0 up to its first NUL: a longer name would wrap
// and one holding a NUL would be cut, attaching another file than the one
// named.
void requireWholeConnectionName(const QByteArray& name)
{
    constexpr qsizetype longest = std::numeric_limits<short>::max();
    if (name.size() > longest)
        throw Error(QStringLiteral("The connection name is %1 bytes long; at most %2 bytes can be "
                                   "passed to the client library")
                        .arg(name.size())
                        .arg(longest));
    if (name.contains('\0'))
        throw Error(QStringLiteral("The connection name holds a NUL character"));
}

} // namespace

ConnectParams::ConnectParams(const Database& owner)
    : owner_(owner)
{
}

void ConnectParams::Add(ConnectItem item, const QString& value)
{
    if (owner_.Connected())
        throw Error(dbIsOpen);
    QByteArray encoded = value.toLocal8Bit();
    items_.push_back({ item, SecretBytes(encoded.cbegin(), encoded.cend()) });
    // The encoded copy is ours alone, so its own buffer is wiped.
    wipeMemory(encoded.data(), static_cast<std::size_t>(encoded.size()));
}

ConnectParam ConnectParams::operator[](int index) const
{
    const AttachItem& item = items_.at(static_cast<std::size_t>(index));
    return { item.item,
        QString::fromLocal8Bit(item.value.data(), static_cast<qsizetype>(item.value.size())) };
}

Database::Database()
    : params_(*this)
{
    // The layer converts statement text and text values as WIN1251, so the
    // connection must speak that character set; the user is the owner's.
    params_.Add(ConnectItem::CharacterSet, QStringLiteral("WIN1251"));
}

Database::~Database()
{
    Close();
}

void Database::setDatabaseName(const QString& name)
{
    if (Connected())
        throw Error(dbIsOpen);
    databaseName_ = name;
}

void Database::setConnected(bool connected)
{
    if (connected == Connected())
        return;
    if (connected)
        attach();
    else
        Close();
}

bool Database::answers()
{
    if (!Connected())
        return false;
    try {
        databaseDialect(detail::HandleAccess::of(*this));
        return true;
    } catch (const Error&) {
        return false;
    }
}

void Database::Close()
{
    if (!Connected())
        return;
    for (Statement* statement : statements_)
        statement->releaseHandle();
    for (Transaction* transaction : transactions_)
        transaction->endByDefaultAction();
    detach();
}

} // namespace db

namespace db::detail {

isc_db_handle* HandleAccess::of(Database& database)
{
    database.awaitWorkUnderWay();
    if (!database.Connected())
        throw Error(dbIsNotOpen);
    return &database.handle_;
}

} // namespace db::detail

namespace db {

void Database::addTransaction(Transaction& transaction)
{
    transactions_.push_back(&transaction);
}

void Database::removeTransaction(Transaction& transaction)
{
    std::erase(transactions_, &transaction);
}

void Database::addStatement(Statement& statement)
{
    statements_.push_back(&statement);
}

void Database::removeStatement(Statement& statement)
{
    std::erase(statements_, &statement);
}

void Database::attach()
{
    const SecretBytes block = buildAttachBlock(params_.items());
    if (block.size() > static_cast<std::size_t>(std::numeric_limits<short>::max()))
        throw Error(QStringLiteral("The attach parameters are too long"));
    // The connection name goes in the same 8-bit encoding as the attach
    // parameters, the one the client library reads file names in.
    const QByteArray name = databaseName_.toLocal8Bit();
    requireWholeConnectionName(name);
    ISC_STATUS_ARRAY status {};
    isc_db_handle handle = 0;
    isc_attach_database(status, static_cast<short>(name.size()), name.constData(), &handle,
        static_cast<short>(block.size()), block.data());
    check(status);
    handle_ = handle;
    try {
        dialect_ = std::min(3, databaseDialect(&handle_));
    } catch (...) {
        detach();
        throw;
    }
}

void Database::detach() noexcept
{
    ISC_STATUS_ARRAY status {};
    isc_detach_database(status, &handle_);
    // A failed detach leaves nothing the caller could do with the handle.
    handle_ = 0;
}

} // namespace db
