#include "db/Query.h"

#include "db/Database.h"
#include "db/Error.h"
#include "db/Transaction.h"
#include "db/Win1251.h"
#include "db/client/Handles.h"
#include "db/client/PreparedStatement.h"
#include "db/client/Sqlda.h"
#include "db/client/Status.h"

#include <QSet>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <future>
#include <memory>
#include <memory_resource>
#include <mutex>
#include <system_error>
#include <QStringList>

namespace db {

// The rows read so far, packed one after the other into blocks that never
// move (a growing array would copy them all, and for a moment hold them
// twice, each time it grows), and the cursor over them.
struct Query::Result {
    std::pmr::monotonic_buffer_resource blocks { 64 * 1024 };
    std::deque<const char*> starts;  // of each row
    std::vector<char> row;           // the row being read
    std::vector<detail::Cell> cells; // of the current row
    int current = -1;
    bool eof = true;
    bool cursorOpen = false; // the server still has rows for us

    // Copies the row just read into the blocks.
    void keepRow()
    {
        auto* start = static_cast<char*>(blocks.allocate(row.size(), 1));
        std::memcpy(start, row.data(), row.size());
        starts.push_back(start);
    }
};

namespace {

struct CharacterSetName {
    short id;
    const char* name;
};

// The sets a blob of a shop's database is read in; another stays a blob.
constexpr CharacterSetName blobTextSets[] = {
    { 0, "NONE" },
    { 1, "OCTETS" },
    { 2, "ASCII" },
    { 3, "UNICODE_FSS" },
    { 4, "UTF8" },
    { 51, "WIN1250" },
    { 52, "WIN1251" },
    { 53, "WIN1252" },
};

// The set a blob column is read in as text; none for another kind of blob.
const char* blobTextSet(const detail::ResultColumn& column)
{
    if (column.type != SQL_BLOB)
        return nullptr;
    const short set = column.subtype == isc_blob_text ? static_cast<short>(column.scale & 0xFF)
        : column.subtype == isc_blob_untyped          ? short { 1 }
                                                      : short { -1 };
    for (const CharacterSetName& known : blobTextSets) {
        if (known.id == set)
            return known.name;
    }
    return nullptr;
}

QString quotedName(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\""))
        + QLatin1Char('"');
}

// The text as a derived table Q_, and a column of it by name.
QString selectOver(const QStringList& items, const QString& text)
{
    return QStringLiteral("SELECT ") + items.join(QStringLiteral(", "))
        + QStringLiteral(" FROM (\n") + text + QStringLiteral("\n) Q_");
}

QString derivedColumn(const QString& name)
{
    return QStringLiteral("Q_.") + quotedName(name);
}

// The longest value in bytes of each of the expressions over the rows of
// the text, asked of the server in one call; none when it cannot tell (the
// rows are then read with the widest text). An expression with no value in
// any row gives 0.
std::vector<qint64> longestValues(Statement& owner, const QString& text, const QStringList& lengths)
{
    const QByteArray probe = encodeWin1251(selectOver(lengths, text));
    const int count = static_cast<int>(lengths.size());
    std::vector<ISC_INT64> values(static_cast<std::size_t>(count), 0);
    std::vector<short> indicators(static_cast<std::size_t>(count), 0);
    detail::Sqlda output(count);
    output.get()->sqld = static_cast<short>(count);
    for (int i = 0; i < count; ++i) {
        output[i].sqltype = SQL_INT64 | 1;
        output[i].sqlscale = 0;
        output[i].sqllen = sizeof(ISC_INT64);
        output[i].sqldata = reinterpret_cast<char*>(&values[static_cast<std::size_t>(i)]);
        output[i].sqlind = &indicators[static_cast<std::size_t>(i)];
    }
    ISC_STATUS_ARRAY status {};
    try {
        owner.database().countExecute();
        isc_dsql_exec_immed2(status, detail::HandleAccess::of(owner.database()),
            detail::HandleAccess::of(owner.transaction()), detail::wholeTextLength(probe),
            probe.constData(), static_cast<unsigned short>(owner.database().SQLDialect()), nullptr,
            output.get());
    } catch (const Error&) {
        return {};
    }
    if (failed(status))
        return {};
    std::vector<qint64> longest;
    for (int i = 0; i < count; ++i) {
        const std::size_t at = static_cast<std::size_t>(i);
        longest.push_back(indicators[at] < 0 ? 0 : values[at]);
    }
    return longest;
}

} // namespace

Query::Query(Database& database, Transaction& transaction, QString name)
    : Statement(database, transaction, std::move(name))
{
}

// The readings of prefetched texts, one after another on a thread of their
// own: each a query of its own on the same connection and transaction, made
// and ended on the caller's thread. A reading's future holds whether it was
// read; after one that fails, or once dropped, the rest are not. While held,
// no reading begins.
struct Query::Prefetch {
    struct Reading {
        QString text;
        std::unique_ptr<Query> reader;
        std::promise<bool> read;
        std::future<bool> done;
    };
    std::vector<std::unique_ptr<Reading>> readings;
    std::size_t next = 0; // the first not taken
    // The statements the readings taken replaced, freed once the thread has
    // ended, so that only it uses the connection meanwhile.
    std::vector<std::unique_ptr<detail::PreparedStatement>> replaced;
    std::future<void> work;
    std::mutex mutex;
    std::condition_variable changed;
    // Changed under the mutex, read by either thread.
    std::atomic<bool> dropped { false };
    std::atomic<bool> held { false };
    std::atomic<bool> reading { false }; // one is under way

    void readAll() noexcept
    {
        bool failed = false;
        for (const std::unique_ptr<Reading>& each : readings) {
            {
                std::unique_lock<std::mutex> lock(mutex);
                changed.wait(lock, [this] { return !held || dropped; });
                if (failed || dropped) {
                    each->read.set_value(false);
                    continue;
                }
                reading = true;
            }
            try {
                each->reader->Open();
                each->reader->FetchAll();
                each->read.set_value(true);
            } catch (...) {
                each->read.set_exception(std::current_exception());
                failed = true;
            }
            {
                const std::lock_guard<std::mutex> lock(mutex);
                reading = false;
            }
            changed.notify_all();
        }
    }

    void hold() noexcept
    {
        std::unique_lock<std::mutex> lock(mutex);
        held = true;
        changed.wait(lock, [this] { return !reading; });
    }

    void resume() noexcept
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            held = false;
        }
        changed.notify_all();
    }

    void drop() noexcept
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            dropped = true;
        }
        changed.notify_all();
        work.wait();
    }

    // Closes a reading not taken once the thread has left it.
    static void discard(Reading& reading) noexcept
    {
        reading.done.wait();
        try {
            reading.reader->Close();
        } catch (...) {
        }
    }
};

Query::~Query()
{
    dropPrefetch();
    releaseHandle();
}

void Query::prefetch(const QString& text)
{
    prefetch(QStringList { text });
}

void Query::prefetch(const QStringList& texts)
{
    if (prefetch_) {
        QStringList pending;
        for (std::size_t i = prefetch_->next; i < prefetch_->readings.size(); ++i)
            pending << prefetch_->readings[i]->text;
        if (pending == texts)
            return; // being read already
    }
    dropPrefetch();
    if (texts.isEmpty())
        return;
    auto chain = std::make_unique<Prefetch>();
    for (const QString& text : texts) {
        auto reading = std::make_unique<Prefetch::Reading>();
        reading->text = text;
        reading->reader = std::make_unique<Query>(database(), transaction(), Name());
        reading->reader->setBlobsWithRow(blobsWithRow_);
        reading->reader->setBlobTextFitted(blobTextFitted_);
        reading->reader->SQL().setText(text);
        reading->done = reading->read.get_future();
        chain->readings.push_back(std::move(reading));
    }
    Prefetch* readings = chain.get();
    try {
        chain->work = std::async(std::launch::async, [readings] { readings->readAll(); });
    } catch (const std::system_error&) {
        return; // no thread to be had: each Open reads its result itself
    }
    prefetch_ = std::move(chain);
}

QString Query::prefetchText() const
{
    if (!prefetch_ || prefetch_->next == prefetch_->readings.size())
        return {};
    return prefetch_->readings[prefetch_->next]->text;
}

void Query::holdPrefetch() noexcept
{
    if (prefetch_)
        prefetch_->hold();
}

void Query::resumePrefetch() noexcept
{
    if (prefetch_)
        prefetch_->resume();
}

void Query::dropPrefetch() noexcept
{
    if (!prefetch_)
        return;
    prefetch_->drop();
    for (std::size_t i = prefetch_->next; i < prefetch_->readings.size(); ++i)
        Prefetch::discard(*prefetch_->readings[i]);
    prefetch_.reset();
}

bool Query::takePrefetched()
{
    if (!prefetch_)
        return false;
    prefetch_->resume();
    // The first reading of the text; those before it are not wanted.
    const QString text = SQL().Text();
    std::vector<std::unique_ptr<Prefetch::Reading>>& readings = prefetch_->readings;
    std::size_t at = prefetch_->next;
    while (at < readings.size() && readings[at]->text != text)
        ++at;
    if (at == readings.size()) {
        dropPrefetch();
        return false;
    }
    for (; prefetch_->next < at; ++prefetch_->next)
        Prefetch::discard(*readings[prefetch_->next]);
    readings[at]->done.wait(); // the thread has left it
    const std::unique_ptr<Prefetch::Reading> taken = std::move(readings[at]);
    ++prefetch_->next;
    const bool last = prefetch_->next == readings.size();
    if (last)
        prefetch_->work.wait();
    bool read = false;
    try {
        read = taken->done.get();
    } catch (...) {
        taken->reader->closeQuietly();
        if (last)
            prefetch_.reset();
        throw;
    }
    if (read) {
        prefetch_->replaced.push_back(adoptPrepared(*taken->reader));
        result_ = std::move(taken->reader->result_);
    }
    if (last)
        prefetch_.reset();
    return read; // when not, an earlier reading failed and left this one to the Open
}

void Query::Open()
{
    if (result_)
        return;
    if (takePrefetched()) {
        First();
        return;
    }
    detail::PreparedStatement& statement = foldBlobs(prepare());
    if (!statement.returnsRows())
        throw Error(QStringLiteral("%1: Open needs a SELECT statement").arg(Name()));
    ISC_STATUS_ARRAY status {};
    database().countExecute();
    isc_dsql_execute(status, detail::HandleAccess::of(transaction()), &statement.handle,
        SQLDA_VERSION1, statement.input.getOrNull());
    check(status);
    result_ = std::make_unique<Result>();
    result_->cursorOpen = true;
    result_->cells.resize(columns().size());
    try {
        fetchRow();
    } catch (...) {
        closeQuietly();
        throw;
    }
    First();
}

// The SELECT again, as a derived table whose blob columns each give two:
// the value as text when it is short enough, else the blob. Only a plain
// text with columns of distinct names is read so; any other, or one the
// server will not prepare so, is read as it is.
detail::PreparedStatement& Query::foldBlobs(detail::PreparedStatement& statement)
{
    if (!blobsWithRow_ || statement.folded() || !statement.returnsRows()
        || statement.input.count() > 0)
        return statement;
    const QString text = SQL().Text();
    if (text.contains(QLatin1Char(';')))
        return statement;
    const std::vector<detail::ResultColumn> shown = statement.columns;
    QSet<QString> names;
    std::vector<const char*> sets; // of each column: the blob's text set, or none
    QStringList lengths;           // of each blob column
    for (const detail::ResultColumn& column : shown) {
        if (column.name.isEmpty() || names.contains(column.name))
            return statement;
        names.insert(column.name);
        sets.push_back(blobTextSet(column));
        if (sets.back() != nullptr)
            lengths.append(QStringLiteral("MAX(OCTET_LENGTH(%1))").arg(derivedColumn(column.name)));
    }
    if (lengths.isEmpty())
        return statement;
    // A row's text is as wide as its table's longest blob that fits, no
    // wider: the client library fetches as many rows at a time as 1 MB of
    // their declared width holds. The server may have changed a value since
    // (its transaction reads what is committed): a longer one is still read
    // as a blob.
    const std::vector<qint64> longest
        = blobTextFitted_ ? longestValues(*this, text, lengths) : std::vector<qint64> {};
    QStringList items;
    std::vector<int> valueOutput;
    std::vector<int> blobOutput;
    std::size_t blob = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const QString name = derivedColumn(shown[i].name);
        valueOutput.push_back(static_cast<int>(items.size()));
        const char* set = sets[i];
        if (set == nullptr) {
            items.append(name);
            blobOutput.push_back(-1);
            continue;
        }
        const qint64 width
            = longest.empty() ? blobTextBytes : std::clamp<qint64>(longest[blob], 1, blobTextBytes);
        ++blob;
        items.append(QStringLiteral("CASE WHEN OCTET_LENGTH(%1) <= %2 THEN CAST(%1 AS VARCHAR(%2) "
                                    "CHARACTER SET %3) END")
                         .arg(name)
                         .arg(width)
                         .arg(QLatin1String(set)));
        blobOutput.push_back(static_cast<int>(items.size()));
        items.append(
            QStringLiteral("CASE WHEN OCTET_LENGTH(%1) > %2 THEN %1 END").arg(name).arg(width));
    }
    const QString folded = selectOver(items, text);
    try {
        detail::PreparedStatement& instead = prepareInstead(folded);
        instead.shownColumns = shown;
        instead.valueOutput = std::move(valueOutput);
        instead.blobOutput = std::move(blobOutput);
        return instead;
    } catch (const Error&) {
        return prepare();
    }
}

const std::vector<detail::ResultColumn>& Query::columns() const
{
    return prepared().folded() ? prepared().shownColumns : prepared().columns;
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
    ISC_STATUS_ARRAY status {};
    const ISC_STATUS fetched
        = isc_dsql_fetch(status, &statement.handle, SQLDA_VERSION1, statement.output.get());
    if (fetched == 100) {
        result.cursorOpen = false;
        closeCursor();
        return false;
    }
    check(status);
    result.row.clear(); // a half row read before an error is never kept
    if (!statement.folded()) {
        detail::appendRow(statement.output, blobContext(), result.row);
    } else {
        for (std::size_t i = 0; i < statement.valueOutput.size(); ++i) {
            const XSQLVAR& value = statement.output[statement.valueOutput[i]];
            const int blob = statement.blobOutput[i];
            detail::appendColumn(blob >= 0 && *value.sqlind < 0 ? statement.output[blob] : value,
                blobContext(), result.row);
        }
    }
    result.keepRow();
    return true;
}

void Query::FetchAll()
{
    openResult();
    while (fetchRow()) { }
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
    detail::readRow(result.starts[static_cast<std::size_t>(row)], result.cells);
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
    return detail::fieldAt(Name(), columns(), result.cells, index);
}

Field Query::FieldByName(const QString& name) const
{
    return Fields(FieldIndex(name));
}

int Query::FieldIndex(const QString& name) const
{
    const Result& result = openResult();
    const int index = detail::findColumn(columns(), result.cells.size(), name);
    if (index < 0)
        throw Error(QStringLiteral("%1: Field '%2' not found").arg(Name(), name));
    return index;
}

const Query::Result& Query::openResult() const
{
    if (!result_)
        throw Error(
            QStringLiteral("%1: Cannot perform this operation on a closed dataset").arg(Name()));
    return *result_;
}

} // namespace db
