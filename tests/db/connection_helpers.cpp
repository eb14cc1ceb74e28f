/*
 * Runs SQL text through the Firebird client's one-call execute functions, using the raw handles
 * behind a transaction and its default database. The text goes as UTF-8 with its length cast to 16
 * bits, and db::check looks at the status afterwards.
 */
#include "tests/db/connection_helpers.h"

#include "db/Error.h"
#include "db/client/Handles.h"
#include "db/client/Status.h"

#include <ibase.h>

#include <cstdlib>
#include <memory>

namespace dbtest {

void executeImmediate(db::Transaction& transaction, const QString& sql)
{
    const QByteArray text = sql.toUtf8();
    ISC_STATUS_ARRAY status {};
    isc_dsql_execute_immediate(status, db::detail::HandleAccess::of(transaction.DefaultDatabase()),
        db::detail::HandleAccess::of(transaction), static_cast<unsigned short>(text.size()),
        text.constData(), 3, nullptr);
    db::check(status);
}

int selectInteger(db::Transaction& transaction, const QString& sql)
{
    const QByteArray text = sql.toUtf8();
    std::unique_ptr<XSQLDA, decltype(&std::free)> output(
        static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(1))), &std::free);
    // No describe call fills the descriptor, so version, room and column count are set by hand.
    output->version = SQLDA_VERSION1;
    output->sqln = 1;
    output->sqld = 1;
    ISC_LONG value = 0;
    short nullFlag = 0;
    XSQLVAR& column = output->sqlvar[0];
    // The added 1 marks the column as nullable, so the client sets nullFlag for NULL.
    column.sqltype = SQL_LONG + 1;
    column.sqllen = sizeof value;
    column.sqldata = reinterpret_cast<char*>(&value);
    column.sqlind = &nullFlag;
    ISC_STATUS_ARRAY status {};
    isc_dsql_exec_immed2(status, db::detail::HandleAccess::of(transaction.DefaultDatabase()),
        db::detail::HandleAccess::of(transaction), static_cast<unsigned short>(text.size()),
        text.constData(), 3, nullptr, output.get());
    db::check(status);
    // NULL and a stored -1 give the same result.
    return nullFlag != 0 ? -1 : static_cast<int>(value);
}

} // namespace dbtest
