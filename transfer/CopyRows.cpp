#include "transfer/CopyRows.h"

#include "transfer/RowHelpers.h"

#include <QByteArray>
#include <QSet>

#include <optional>
#include <stdexcept>
#include <vector>

namespace transfer {

namespace {

const ColumnCopy& columnOfParam(const CopyStep& step, const char* param)
{
    for (const ColumnCopy& column : step.columns) {
        if (qstrcmp(column.param, param) == 0)
            return column;
    }
    throw std::logic_error("a step's reference names a parameter it does not set");
}

// The references of a step's rows that wait for their row to go in, and
// the keys of the rows that have gone in so far.
class LaterReferences {
public:
    explicit LaterReferences(const CopyStep& step)
        : reference_(*step.selfReference)
        , keyColumn_(columnOfParam(step, reference_.keyParam))
        , referenceColumn_(columnOfParam(step, reference_.param))
    {
    }

    // A row begins: nothing is held of a row before it that did not go in.
    void beginRow()
    {
        key_ = {};
        held_.reset();
    }

    // The value the row is sent for the column: its reference is held back
    // when it names a row that has not gone in yet (one that is no whole
    // number is always held back: setting it later comes to the same).
    db::Value atInsert(const ColumnCopy& column, db::Value value)
    {
        if (&column == &keyColumn_)
            key_ = value;
        if (&column != &referenceColumn_ || value.isNull())
            return value;
        const std::optional<std::int64_t> named = wholeNumber(value);
        if (named && keysIn_.contains(*named))
            return value;
        held_ = std::move(value);
        return {};
    }

    // The row is handed over for its insert: its key counts as in from now
    // on, whether the server takes the row or not, since in a block that is
    // known only later. Row by row the same holds, so a refused row's
    // children meet its key at their own insert either way.
    void handedOver()
    {
        if (const std::optional<std::int64_t> key = wholeNumber(key_))
            keysIn_.insert(*key);
        if (held_) {
            waiting_.push_back({ std::move(key_), std::move(*held_) });
            held_.reset();
        }
    }

    // Once every row is in: each held reference is set, in the rows' order.
    // While rehearsing, a reference the server refuses is reported under
    // its row's key and the next follows.
    void setAll(db::Sql& sql, StepTracker& steps)
    {
        if (!waiting_.empty())
            setLines(sql, reference_.updateLines); // prepared once, for every row
        for (const Waiting& row : waiting_) {
            steps.checkStop();
            try {
                setSent(sql.ParamByName(QLatin1String(reference_.param)), row.reference,
                    referenceColumn_.mode);
                setSent(
                    sql.ParamByName(QLatin1String(reference_.keyParam)), row.key, keyColumn_.mode);
                sql.ExecQuery();
            } catch (const std::exception& error) {
                const std::optional<std::int64_t> key = wholeNumber(row.key);
                if (!steps.refuseRow(key ? QString::number(*key) : QString(), error))
                    throw;
            }
        }
        waiting_.clear();
    }

private:
    struct Waiting {
        db::Value key;
        db::Value reference;
    };

    const SelfReference& reference_;
    const ColumnCopy& keyColumn_;
    const ColumnCopy& referenceColumn_;
    QSet<std::int64_t> keysIn_;
    db::Value key_;
    std::optional<db::Value> held_;
    std::vector<Waiting> waiting_;
};

// Inserts the current old row as the step describes it: each parameter
// looked up before its old column.
void insertDescribedRow(const CopyStep& step, RowLookup& row, RowInserter& rows,
    const Transfer::Today& today, LaterReferences* later)
{
    row.setLines(step.insertLines);
    const auto field = [&](const char* name) { return row.field(name); };
    if (later != nullptr)
        later->beginRow();
    for (const ColumnCopy& column : step.columns) {
        const db::Param param = row.param(column.param);
        db::Value value = sentValue(column, field, today);
        if (later != nullptr)
            value = later->atInsert(column, std::move(value));
        setSent(param, value, column.mode);
    }
    if (later != nullptr)
        later->handedOver();
    rows.insert();
}

} // namespace

// A step of its own that copies every old row of its table with one INSERT
// text, a log line per row; the references held back go in after the rows.
void copyDescribedRows(const CopyStep& step, db::Query& qry, db::Sql& sql, LogSink& log,
    InsertMode mode, StepTracker& steps, const Transfer::Today& today)
{
    std::optional<LaterReferences> later;
    if (step.selfReference)
        later.emplace(step);
    RowLookup row { qry, sql };
    const QString rowLinePrefix = QString::fromUtf8(step.rowLinePrefix);
    forEachInsertedRow(qry, sql, log, mode, steps, [&](RowInserter& rows) {
        rows.logRow(rowLinePrefix, row.field(step.rowLineColumn).AsString(), 1);
        insertDescribedRow(step, row, rows, today, later ? &*later : nullptr);
    });
    if (later)
        later->setAll(sql, steps);
}

} // namespace transfer
