/*
 * Copies tables from one Firebird database to another with plain client library calls, one INSERT
 * per fetched row. bareCopy attaches to both databases and opens one transaction in each, then
 * copyTable handles the tables in the order given. The select's output buffer doubles as the
 * insert's input, so values pass through without conversion here; just blobs need copying of their
 * own. All tables share one writing transaction, committed after the last of them.
 */
#include "bench/scale/BareCopy.h"

#include "bench/scale/ClientCalls.h"

#include <QByteArray>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Owns a descriptor whose array of column entries runs past the end of the struct, hence the
// computed size and calloc. Copying is disabled because two owners would free the same memory.
struct SqlDa {
    explicit SqlDa(short count)
        : raw(static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(count))))
    {
        raw->version = SQLDA_VERSION1;
        // sqln tells the library how many column entries there is room for; it must be set before
        // the descriptor is passed to a call.
        raw->sqln = count;
    }
    ~SqlDa() { std::free(raw); }
    SqlDa(const SqlDa&) = delete;
    SqlDa& operator=(const SqlDa&) = delete;
    XSQLDA* raw;
};

// A prepared statement with its described output.
struct Prepared {
    // Preparing also describes the output columns into out, so columns must be at least the number
    // the statement returns. An INSERT returns none and leaves sqld at 0.
    Prepared(isc_db_handle* db, isc_tr_handle* tr, const QByteArray& sql, short columns = 64)
        : out(columns)
    {
        isc_dsql_allocate_statement(&status, db, &handle);
        status.check("allocate");
        isc_dsql_prepare(&status, tr, &handle, 0, sql.constData(), SQL_DIALECT_V6, out.raw);
        status.check(sql.constData());
    }
    ~Prepared() { isc_dsql_free_statement(&status, &handle, DSQL_drop); }
    Prepared(const Prepared&) = delete;
    Prepared& operator=(const Prepared&) = delete;

    QStringList columnNames() const
    {
        QStringList names;
        // sqlname is not zero-terminated, so its length has to be passed along.
        for (short i = 0; i < out.raw->sqld; ++i)
            names << QString::fromLatin1(
                out.raw->sqlvar[i].sqlname, out.raw->sqlvar[i].sqlname_length);
        return names;
    }

    Status status;
    isc_stmt_handle handle = 0;
    SqlDa out;
};

// Room for each output column's value and NULL flag.
std::vector<char> bindOutput(XSQLDA* da)
{
    // Each value gets its length plus 2 bytes for a VARCHAR's length prefix, rounded up to a
    // multiple of 8, and then 8 bytes for the NULL flag. A length of 60 takes 64 + 8 bytes. Sizing
    // everything first means the buffer never moves once the descriptor points into it, and the
    // caller must keep it alive as long as the descriptor is used.
    std::size_t size = 0;
    for (short i = 0; i < da->sqld; ++i)
        size += (static_cast<std::size_t>(da->sqlvar[i].sqllen) + 2 + 7) / 8 * 8 + 8;
    std::vector<char> buffer(size);
    char* cursor = buffer.data();
    for (short i = 0; i < da->sqld; ++i) {
        XSQLVAR& var = da->sqlvar[i];
        var.sqldata = cursor;
        cursor += (static_cast<std::size_t>(var.sqllen) + 2 + 7) / 8 * 8;
        var.sqlind = reinterpret_cast<short*>(cursor);
        cursor += 8;
    }
    return buffer;
}

bool isBlob(const XSQLVAR& var)
{
    // The lowest bit of sqltype only says whether the column may be NULL.
    return (var.sqltype & ~1) == SQL_BLOB;
}

// A blob id has meaning only in its own database, so the contents are read and written again, and
// the new id is returned for the row's INSERT.
ISC_QUAD copyBlob(isc_db_handle* oldDb, isc_tr_handle* oldTr, isc_db_handle* newDb,
    isc_tr_handle* newTr, ISC_QUAD source)
{
    Status status;
    isc_blob_handle from = 0;
    isc_blob_handle to = 0;
    ISC_QUAD target {};
    isc_open_blob2(&status, oldDb, oldTr, &from, &source, 0, nullptr);
    status.check("open blob");
    isc_create_blob2(&status, newDb, newTr, &to, &target, 0, nullptr);
    status.check("create blob");
    char segment[32768];
    unsigned short length = 0;
    for (;;) {
        const ISC_STATUS result = isc_get_segment(&status, &from, &length, sizeof segment, segment);
        // isc_segment means the segment was longer than the buffer; its rest arrives with the next
        // call, so a long segment is written as several shorter ones.
        if (result != 0 && result != isc_segment)
            break; // isc_segstr_eof
        isc_put_segment(&status, &to, length, segment);
        status.check("put segment");
    }
    isc_close_blob(&status, &from);
    isc_close_blob(&status, &to);
    status.check("close blob");
    return target;
}

long copyTable(isc_db_handle* oldDb, isc_tr_handle* oldTr, isc_db_handle* newDb,
    isc_tr_handle* newTr, const QString& table)
{
    // The columns both tables have, in the old table's order.
    const QStringList newColumns
        = Prepared(newDb, newTr, ("SELECT * FROM " + table).toLatin1()).columnNames();
    QStringList columns;
    for (const QString& name :
        Prepared(oldDb, oldTr, ("SELECT * FROM " + table).toLatin1()).columnNames())
        if (newColumns.contains(name))
            columns << name;

    // Naming the columns fixes their order, so the n-th fetched value belongs to the n-th marker
    // of the INSERT.
    Prepared select(oldDb, oldTr, ("SELECT " + columns.join(", ") + " FROM " + table).toLatin1());
    const std::vector<char> row = bindOutput(select.out.raw);
    QStringList markers;
    for (qsizetype i = 0; i < columns.size(); ++i)
        markers << "?";
    Prepared insert(newDb, newTr,
        ("INSERT INTO " + table + " (" + columns.join(", ") + ") VALUES (" + markers.join(", ")
            + ")")
            .toLatin1());

    // The INSERT's input is the fetched message; a blob column points at the
    // new blob's id instead.
    const short count = select.out.raw->sqld;
    SqlDa in(count);
    in.raw->sqld = count;
    std::vector<ISC_QUAD> newBlobs(static_cast<std::size_t>(count));
    for (short i = 0; i < count; ++i) {
        // A shallow copy: the value and NULL flag pointers still lead into row, so each fetch
        // refills the INSERT's input.
        in.raw->sqlvar[i] = select.out.raw->sqlvar[i];
        if (isBlob(in.raw->sqlvar[i]))
            in.raw->sqlvar[i].sqldata
                = reinterpret_cast<char*>(&newBlobs[static_cast<std::size_t>(i)]);
    }

    Status status;
    isc_dsql_execute(&status, oldTr, &select.handle, SQL_DIALECT_V6, nullptr);
    status.check("open");
    long rows = 0;
    while (isc_dsql_fetch(&status, &select.handle, SQL_DIALECT_V6, select.out.raw) == 0) {
        for (short i = 0; i < count; ++i) {
            const XSQLVAR& var = select.out.raw->sqlvar[i];
            // A NULL blob is skipped; the shared NULL flag makes the INSERT ignore whatever id an
            // earlier row left in newBlobs.
            if (isBlob(var) && *var.sqlind == 0)
                newBlobs[static_cast<std::size_t>(i)] = copyBlob(
                    oldDb, oldTr, newDb, newTr, *reinterpret_cast<const ISC_QUAD*>(var.sqldata));
        }
        isc_dsql_execute(&status, newTr, &insert.handle, SQL_DIALECT_V6, in.raw);
        status.check("insert");
        ++rows;
    }
    // The loop ends on any nonzero result, whether the rows ran out or the fetch failed, so the
    // status is looked at here.
    status.check("fetch");
    isc_dsql_free_statement(&status, &select.handle, DSQL_close);
    return rows;
}

} // namespace

long bareCopy(const QString& oldConnection, const QString& newConnection, const QString& password,
    const QStringList& tables, const std::function<void(const QString&, long)>& afterTable)
{
    isc_db_handle oldDb = attach(oldConnection, password);
    isc_db_handle newDb = attach(newConnection, password);
    isc_tr_handle oldTr = startTransaction(&oldDb,
        { isc_tpb_version3, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_nowait,
            isc_tpb_read });
    isc_tr_handle newTr = startTransaction(&newDb,
        { isc_tpb_version3, isc_tpb_read_committed, isc_tpb_no_rec_version, isc_tpb_nowait,
            isc_tpb_write });
    long rows = 0;
    for (const QString& table : tables) {
        const long copied = copyTable(&oldDb, &oldTr, &newDb, &newTr, table);
        rows += copied;
        // Called before the commit, so the rows it reports are not yet permanent.
        if (afterTable)
            afterTable(table, copied);
    }
    Status status;
    isc_commit_transaction(&status, &newTr);
    status.check("commit");
    // Both transactions must have ended before their databases can be detached.
    isc_commit_transaction(&status, &oldTr);
    isc_detach_database(&status, &newDb);
    isc_detach_database(&status, &oldDb);
    return rows;
}
