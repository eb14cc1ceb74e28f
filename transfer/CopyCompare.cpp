#include "transfer/CopyCompare.h"

#include "db/Error.h"
#include "db/Query.h"
#include "db/ValueText.h"
#include "transfer/Identifier.h"
#include "transfer/TransactionWords.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace transfer {

namespace {

// A message names this many keys at most: with seven missing rows, five are listed and an ellipsis
// follows.
constexpr int keysShown = 5;

// RDB$FIELD_TYPE codes of the column types the comparison tells apart.
constexpr int charType = 14;
constexpr int varcharType = 37;
constexpr int blobType = 261;
constexpr int smallintType = 7;
constexpr int integerType = 8;
constexpr int bigintType = 16;
constexpr int textBlobSubType = 1;

struct ColumnFacts {
    bool isChar = false;
    bool holdsText = false; // takes an empty text as empty, not as NULL
    QString defaultSource;
    // The column's type as the catalogue gives it (type, sub type, scale,
    // length, precision, character set, dimensions); empty for a computed
    // column.
    QString type;
    int fieldType = 0; // RDB$FIELD_TYPE
    int subType = 0;
    int scale = 0;
};

// Statements of a comparison: read-only, on a transaction it is given.
void forEachRow(db::Database& database, db::Transaction& transaction, const QString& select,
    const std::function<void(const db::Query&)>& onRow)
{
    db::Query query(database, transaction, QStringLiteral("qryCompare"));
    query.SQL().Add(select);
    query.Open();
    while (!query.Eof()) {
        // The callback gets the query itself, standing on the current row. Anything it wants to
        // keep must be copied out, because Next moves the same object on.
        onRow(query);
        query.Next();
    }
    query.Close();
}

QHash<QString, ColumnFacts> columnFacts(
    db::Database& database, db::Transaction& transaction, const QString& table)
{
    QHash<QString, ColumnFacts> facts;
    forEachRow(database, transaction,
        QStringLiteral(
            "SELECT TRIM(rf.RDB$FIELD_NAME), f.RDB$FIELD_TYPE, "
            "COALESCE(rf.RDB$DEFAULT_SOURCE, f.RDB$DEFAULT_SOURCE), "
            "CASE WHEN f.RDB$COMPUTED_BLR IS NULL THEN "
            "f.RDB$FIELD_TYPE || ':' || COALESCE(f.RDB$FIELD_SUB_TYPE, 0) || ':' "
            "|| COALESCE(f.RDB$FIELD_SCALE, 0) || ':' || COALESCE(f.RDB$FIELD_LENGTH, 0) "
            "|| ':' || COALESCE(f.RDB$FIELD_PRECISION, 0) || ':' "
            "|| COALESCE(f.RDB$CHARACTER_SET_ID, 0) || ':' "
            "|| COALESCE(f.RDB$DIMENSIONS, 0) END, COALESCE(f.RDB$FIELD_SUB_TYPE, 0), "
            "COALESCE(f.RDB$FIELD_SCALE, 0) "
            "FROM RDB$RELATION_FIELDS rf "
            "JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
            "WHERE rf.RDB$RELATION_NAME = '%1'")
            .arg(table),
        [&](const db::Query& row) {
            const int type = row.Fields(1).AsInteger();
            facts.insert(row.Fields(0).AsString(),
                { type == charType, type == charType || type == varcharType || type == blobType,
                    row.Fields(2).AsString().trimmed(), row.Fields(3).AsString(), type,
                    row.Fields(4).AsInteger(), row.Fields(5).AsInteger() });
        });
    return facts;
}

// Whether the new database stores what a step sends into the table exactly
// as sent wherever the column's type is the old column's own: it has no
// trigger, which may rewrite a row or write one into another table (a check
// constraint's is the server's own), and the table held no row before the
// transaction's, which a sent row's key could meet. The committed rows are
// looked for in a snapshot of its own.
bool storesAsSent(db::Database& database, db::Transaction& transaction, const QString& table)
{
    bool anyTrigger = false;
    forEachRow(database, transaction,
        QStringLiteral("SELECT FIRST 1 1 FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                       "AND COALESCE(RDB$TRIGGER_INACTIVE, 0) = 0"),
        [&](const db::Query&) { anyTrigger = true; });
    if (anyTrigger)
        return false;
    db::Transaction committed(database, snapshotReadWords, db::DefaultAction::Commit);
    committed.StartTransaction();
    bool anyRow = false;
    forEachRow(database, committed, QStringLiteral("SELECT FIRST 1 1 FROM ") + table,
        [&](const db::Query&) { anyRow = true; });
    committed.Commit();
    return !anyRow;
}

// What the parameter makes of a value in the column's mode before the
// server sees it: an empty text goes as NULL into a column without text.
db::Value asParamTakesIt(const db::Value& sent, ReadMode mode, const ColumnFacts& column)
{
    // Only Text mode is affected: an empty text bound for an INTEGER column becomes NULL here,
    // while the same text bound for a VARCHAR stays empty.
    if (mode == ReadMode::Text && sent.text().isEmpty() && !column.holdsText)
        return {};
    return sent;
}

// Whether a value read in the mode goes into a column of the type it was
// read from exactly as it was there: in its own type; as text, the text of
// a text column or the decimal of an exact number; as a 32-bit integer (the
// document state rule's too), a whole number of an integer column.
bool readBackExactly(ReadMode mode, const ColumnFacts& column)
{
    const bool exactNumber = column.fieldType == smallintType || column.fieldType == integerType
        || column.fieldType == bigintType;
    switch (mode) {
    case ReadMode::Typed:
        return true;
    case ReadMode::Text:
        return exactNumber || column.fieldType == charType || column.fieldType == varcharType
            || (column.fieldType == blobType && column.subType == textBlobSubType);
    case ReadMode::Integer:
    case ReadMode::DocumentState:
        return exactNumber && column.scale == 0;
    }
    return false;
}

QString decimalText(const db::Value& value)
{
    switch (value.type()) {
    case db::Value::Type::Integer:
        return QString::number(value.integer());
    case db::Value::Type::BigInt:
        return QString::number(value.bigInt());
    case db::Value::Type::Decimal:
        return db::formatDecimal(value.decimal());
    case db::Value::Type::Text:
        if (const auto decimal = db::parseDecimal(value.text()))
            return db::formatDecimal(*decimal);
        return {};
    default:
        return {};
    }
}

std::optional<double> approximately(const db::Value& value)
{
    switch (value.type()) {
    case db::Value::Type::Double:
        return value.dbl();
    case db::Value::Type::Integer:
        return value.integer();
    case db::Value::Type::BigInt:
        return static_cast<double>(value.bigInt());
    case db::Value::Type::Decimal:
        return static_cast<double>(value.decimal().unscaled)
            / static_cast<double>(db::powerOfTen(value.decimal().scale));
    default:
        return std::nullopt;
    }
}

bool sameMoment(const db::DateTime& sent, const db::DateTime& stored)
{
    using Kind = db::DateTime::Kind;
    if (sent.kind == stored.kind) {
        return (sent.kind == Kind::Time || sent.days == stored.days)
            && (sent.kind == Kind::Date || sent.fractions == stored.fractions);
    }
    // A date sent into a time stamp, or a time stamp at midnight into a date.
    const bool dateAndStamp
        = (sent.kind == Kind::Date && stored.kind == Kind::Timestamp && stored.fractions == 0)
        || (sent.kind == Kind::Timestamp && stored.kind == Kind::Date && sent.fractions == 0);
    return dateAndStamp && sent.days == stored.days;
}

// Strips spaces only. Tabs and other blanks stay, since a CHAR column is padded with spaces and
// nothing else should be forgiven.
QString withoutTrailingSpaces(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.left(end);
}

// A key for the conversion cache: the type and the exact value.
QByteArray valueKey(const db::Value& value)
{
    // The leading type character keeps equal spellings apart: the integer 5 and the text "5" may
    // convert differently and must not share a cache entry.
    QByteArray key(1, static_cast<char>('0' + static_cast<int>(value.type())));
    switch (value.type()) {
    case db::Value::Type::Null:
        break;
    case db::Value::Type::Integer:
        key += QByteArray::number(value.integer());
        break;
    case db::Value::Type::BigInt:
        key += QByteArray::number(static_cast<qlonglong>(value.bigInt()));
        break;
    case db::Value::Type::Decimal:
        // Scale is part of the key, so 150 with scale 2 and 15 with scale 1 are separate entries
        // although both mean 1.5.
        key += QByteArray::number(static_cast<qlonglong>(value.decimal().unscaled)) + 'e'
            + QByteArray::number(value.decimal().scale);
        break;
    case db::Value::Type::Double:
        // Seventeen significant digits are enough to tell any two different doubles apart.
        key += QByteArray::number(value.dbl(), 'g', 17);
        break;
    case db::Value::Type::DateTime:
        key += QByteArray::number(static_cast<int>(value.dateTime().kind)) + ':'
            + QByteArray::number(value.dateTime().days) + ':'
            + QByteArray::number(value.dateTime().fractions);
        break;
    case db::Value::Type::Boolean:
        key += value.boolean() ? '1' : '0';
        break;
    case db::Value::Type::Text:
        key += value.text().toUtf8();
        break;
    case db::Value::Type::Bytes:
        key += value.bytes();
        break;
    }
    return key;
}

// The server's own conversion of a value into a new column: the value is
// given to a parameter of the column's type exactly as the step gives it to
// the INSERT's. Each value is asked once.
class ServerConversion {
public:
    ServerConversion(db::Database& database, db::Transaction& transaction, const QString& table,
        const QString& column)
        : sql_(database, transaction, QStringLiteral("sqlConvert"))
    {
        // TYPE OF COLUMN makes the server apply the type of the target column, so its rounding,
        // padding and character set need not be imitated here. Table and column are part of the
        // statement text, therefore one object serves one column.
        sql_.SQL().Add(QStringLiteral("SELECT CAST(:VIN_VALUE AS TYPE OF COLUMN %1.%2) "
                                      "FROM RDB$DATABASE")
                           .arg(table, column));
    }

    // nullopt when the server refuses the value, as it would refuse the row.
    std::optional<db::Value> convert(const db::Value& sent, ReadMode mode)
    {
        // The mode belongs to the key because setSent receives it too: the same value sent in
        // another mode is a different question.
        const QByteArray key = QByteArray::number(static_cast<int>(mode)) + valueKey(sent);
        const auto known = cache_.constFind(key);
        // A hit may itself hold nullopt. Refusals are remembered like successes, so a bad value
        // repeated in many rows costs one failed statement.
        if (known != cache_.constEnd())
            return *known;
        std::optional<db::Value> converted;
        try {
            setSent(sql_.ParamByName(QStringLiteral("VIN_VALUE")), sent, mode);
            sql_.ExecQuery();
            converted = sql_.Fields(0).AsVariant();
            // The statement must be closed before it can run for the next value.
            sql_.Close();
        } catch (const db::Error&) {
            // The error may come after the statement was opened, for instance while its field is
            // read. Closing it then leaves it ready for the next value.
            if (sql_.Open())
                sql_.Close();
        }
        cache_.insert(key, converted);
        return converted;
    }

private:
    db::Sql sql_;
    QHash<QByteArray, std::optional<db::Value>> cache_;
};

// A default the server gives an unwritten column, when it is a constant.
std::optional<db::Value> constantDefault(db::Database& database, db::Transaction& transaction,
    const QString& table, const QString& column, const QString& defaultSource)
{
    // Without a default the server stores NULL, so this is a known value and not nullopt, which
    // stands for "cannot be told".
    if (defaultSource.isEmpty())
        return db::Value();
    // The whole clause has to be one literal: DEFAULT 0, DEFAULT -1.5, DEFAULT NULL and DEFAULT
    // 'it''s' match, while DEFAULT CURRENT_USER does not. The first group takes the literal with
    // its quotes, ready to be placed into the statement below.
    static const QRegularExpression constant(
        QStringLiteral("^DEFAULT\\s+(NULL|[-+]?[0-9]+(\\.[0-9]*)?|'([^']|'')*')$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = constant.match(defaultSource);
    if (!match.hasMatch())
        return std::nullopt; // CURRENT_TIMESTAMP and the like: not known beforehand
    std::optional<db::Value> value;
    // The server casts the literal to the column's type, so the value arrives in the form a stored
    // one has, such as a padded text for a CHAR column.
    forEachRow(database, transaction,
        QStringLiteral("SELECT CAST(%1 AS TYPE OF COLUMN %2.%3) FROM RDB$DATABASE")
            .arg(match.captured(1), table, column),
        [&](const db::Query& row) { value = row.Fields(0).AsVariant(); });
    return value;
}

// A column of the new table as the step writes it: the value it sends for
// an old row, read from that row.
struct SentColumn {
    QString newColumn;
    ReadMode mode;
    std::function<db::Value(const db::Query&)> read;
    // The old column whose value, read in the mode, the step's INSERT
    // sends; empty for a value the step sets by a later statement.
    QString sentAsRead;
};

QString sentAsRead(const CopyStep& step, const ColumnCopy& copy)
{
    if (step.selfReference && qstrcmp(step.selfReference->param, copy.param) == 0)
        return {};
    return QLatin1String(copy.oldColumn);
}

// The columns the step writes, in its order: a generic copy's are the old
// result's own, in their own type.
std::vector<SentColumn> sentColumns(const CopyStep& step, const db::Query& oldResult, QDate today)
{
    std::vector<SentColumn> columns;
    if (step.kind == StepKind::Generic) {
        for (int i = 0; i < oldResult.FieldCount(); ++i) {
            const QString name = oldResult.Fields(i).FieldName();
            columns.push_back({ name, ReadMode::Typed,
                [i](const db::Query& row) { return readAs(row.Fields(i), ReadMode::Typed); },
                name });
        }
        return columns;
    }
    for (const ColumnCopy& copy : step.columns) {
        columns.push_back({ QLatin1String(copy.newColumn), copy.mode,
            [copy, today](const db::Query& row) {
                const auto field
                    = [&](const char* name) { return row.FieldByName(QLatin1String(name)); };
                return sentValue(copy, field, [today] { return today; });
            },
            sentAsRead(step, copy) });
    }
    return columns;
}

// One column of the copy as the comparison follows it.
struct Compared {
    QString newColumn;
    ReadMode mode = ReadMode::Typed;
    // Must be called while the old query stands on the row in question.
    std::function<db::Value(const db::Query&)> read; // the value the step sends; empty: unwritten
    ColumnFacts facts;
    // Set only when verifying. The server's conversion of such a column is worked out for each row
    // up front, because the correction statements work on stored values.
    bool corrected = false; // a correction rewrites it or reads it
    // Present only when verifying, and only for columns the step writes.
    std::unique_ptr<ServerConversion> conversion;
    std::optional<db::Value> unwrittenValue; // the default of an unwritten column, when known
};

// The rows of one side in key order: by FID where the table has one, else
// as the server gives them, numbered.
class RowStream {
public:
    // keyColumn names the key in the result when keyed.
    RowStream(db::Database& database, db::Transaction& transaction, const QString& select,
        bool keyed, const QString& keyColumn)
        : query_(database, transaction, QStringLiteral("qryCompare"))
        , keyed_(keyed)
    {
        query_.SQL().Add(select);
        query_.Open();
        // Numbers start at 1 on both sides, so without a key the n-th old row is paired with the
        // n-th new one, and the longer side's remaining rows count as missing or extra.
        number_ = query_.Eof() ? 0 : 1;
        if (keyed_)
            keyIndex_ = query_.FieldIndex(keyColumn);
    }
    ~RowStream() { query_.Close(); }

    bool atEnd() const { return query_.Eof(); }
    const db::Query& row() const { return query_; }
    std::int64_t key() const
    {
        // Callers must check atEnd first when the stream is keyed, because the key is read from
        // the current row.
        if (!keyed_)
            return number_;
        const db::Value fid = query_.Fields(keyIndex_).AsVariant();
        // The key column may be BIGINT on one side and INTEGER on the other. Both are widened to
        // 64 bits so that merge can compare them.
        return fid.type() == db::Value::Type::BigInt ? fid.bigInt() : fid.integer();
    }
    QString keyText() const
    {
        return keyed_ ? QString::number(key()) : QStringLiteral("#%1").arg(number_);
    }
    void next()
    {
        query_.Next();
        ++number_;
    }

private:
    db::Query query_;
    bool keyed_;
    int keyIndex_ = 0;
    std::int64_t number_ = 0;
};

// SilentChanges compares what was sent with what is stored and reports even a change made by the
// server's own conversion, such as rounding. Verify accepts such a change and also follows the
// corrections made after the copy.
enum class Purpose { SilentChanges, Verify };

class StepComparison {
public:
    StepComparison(const CopyStep& step, ComparedDatabases databases, QDate today, Purpose purpose,
        ReadBack readBack = ReadBack::Every)
        : step_(step)
        , db_(databases)
        , today_(today)
        , purpose_(purpose)
        , readBack_(readBack)
        , table_(QLatin1String(step.table))
    {
        result_.table = table_;
    }

    TableComparison run()
    {
        const QHash<QString, ColumnFacts> oldFacts = columnFacts(db_.dbOld, db_.trOld, table_);
        const QHash<QString, ColumnFacts> newFacts = columnFacts(db_.dbNew, db_.trNew, table_);
        if (oldFacts.isEmpty() || newFacts.isEmpty()) {
            result_.differences << (oldFacts.isEmpty() ? QStringLiteral("нет в текущей БД")
                                                       : QStringLiteral("нет в новой БД"));
            return result_;
        }
        const bool keyed
            = oldFacts.contains(QStringLiteral("FID")) && newFacts.contains(QStringLiteral("FID"));
        if (readBack_ == ReadBack::Changeable) {
            oldFacts_ = oldFacts;
            asSent_ = keyed && storesAsSent(db_.dbNew, db_.trNew, table_);
            if (asSent_ && !anyMayChange(newFacts))
                return result_;
        }
        const QString order = keyed ? QStringLiteral(" ORDER BY FID") : QString();
        RowStream oldRows(db_.dbOld, db_.trOld, QStringLiteral("SELECT * FROM ") + table_ + order,
            keyed, QStringLiteral("FID"));
        describeColumns(oldRows.row(), newFacts);
        // The key under a name of its own: FID is mostly a compared column
        // too, and a result whose names repeat has its blobs read one by one
        // rather than with their row.
        const QString keyName = QStringLiteral("ROW_KEY");
        QStringList selected { (keyed ? QStringLiteral("FID AS ") : QStringLiteral("1 AS "))
            + keyName };
        for (const Compared& column : columns_)
            selected << column.newColumn;
        RowStream newRows(db_.dbNew, db_.trNew,
            QStringLiteral("SELECT ") + selected.join(QStringLiteral(", "))
                + QStringLiteral(" FROM ") + table_
                + (keyed ? QStringLiteral(" ORDER BY 1") : QString()),
            keyed, keyName);
        merge(oldRows, newRows);
        return result_;
    }

private:
    // Whether the server may store the value sent into the new column
    // otherwise than sent: unless the new table stores what it is sent, the
    // new column has the old column's type and the value is read from the
    // old column in a way that keeps it.
    bool mayChange(const QString& sentAsRead, ReadMode mode, const ColumnFacts& newColumn) const
    {
        if (!asSent_ || sentAsRead.isEmpty() || newColumn.type.isEmpty())
            return true;
        const auto old = oldFacts_.constFind(sentAsRead);
        return old == oldFacts_.constEnd() || old->type != newColumn.type
            || !readBackExactly(mode, *old);
    }

    // Whether a column the step writes may be stored otherwise than sent;
    // a generic copy writes every old column the new table has.
    bool anyMayChange(const QHash<QString, ColumnFacts>& newFacts) const
    {
        if (step_.kind == StepKind::Generic) {
            for (auto column = oldFacts_.constBegin(); column != oldFacts_.constEnd(); ++column) {
                const auto written = newFacts.constFind(column.key());
                if (written != newFacts.constEnd()
                    && mayChange(column.key(), ReadMode::Typed, *written))
                    return true;
            }
            return false;
        }
        for (const ColumnCopy& copy : step_.columns) {
            const auto written = newFacts.constFind(QLatin1String(copy.newColumn));
            if (written != newFacts.constEnd()
                && mayChange(sentAsRead(step_, copy), copy.mode, *written))
                return true;
        }
        return false;
    }

    void describeColumns(const db::Query& oldResult, const QHash<QString, ColumnFacts>& newFacts)
    {
        QSet<QString> correctedColumns;
        if (purpose_ == Purpose::Verify) {
            for (const CorrectionStatement* statement : correctionsOf(table_)) {
                corrections_.push_back(statement);
                correctedColumns << QLatin1String(statement->column)
                                 << QLatin1String(statement->condition);
            }
        }
        QSet<QString> written;
        const auto add
            = [&](const QString& newColumn, ReadMode mode,
                  std::function<db::Value(const db::Query&)> read, const QString& asRead) {
                  if (!newFacts.contains(newColumn)) {
                      result_.differences << newColumn + QStringLiteral(" (нет в новой БД)");
                      return;
                  }
                  written << newColumn;
                  if (!mayChange(asRead, mode, newFacts.value(newColumn)))
                      return;
                  columns_.push_back({ newColumn, mode, std::move(read), newFacts.value(newColumn),
                      correctedColumns.contains(newColumn), nullptr, {} });
              };
        for (SentColumn& column : sentColumns(step_, oldResult, today_))
            add(column.newColumn, column.mode, std::move(column.read), column.sentAsRead);
        // A column only a correction writes starts at the column's default.
        for (const QString& column : correctedColumns) {
            if (written.contains(column) || !newFacts.contains(column))
                continue;
            Compared unwritten { column, ReadMode::Typed, {}, newFacts.value(column), true, nullptr,
                {} };
            unwritten.unwrittenValue = constantDefault(
                db_.dbNew, db_.trNew, table_, column, unwritten.facts.defaultSource);
            columns_.push_back(std::move(unwritten));
        }
        for (Compared& column : columns_) {
            if (purpose_ == Purpose::Verify && column.read)
                column.conversion = std::make_unique<ServerConversion>(
                    db_.dbNew, db_.trNew, table_, column.newColumn);
        }
        result_.columnsChecked = static_cast<int>(columns_.size());
    }

    // Walks both streams like the merge of two sorted lists. Old keys 1, 2, 4 against new keys 1,
    // 3, 4 pair 1 and 4, and give 2 as missing and 3 as extra. A key found twice on one side and
    // once on the other pairs once, and the second row is reported. Both streams must be in
    // ascending key order, otherwise present rows would be taken for missing ones.
    void merge(RowStream& oldRows, RowStream& newRows)
    {
        QStringList missing;
        QStringList extra;
        while (!oldRows.atEnd() || !newRows.atEnd()) {
            // The end tests come before the key comparison so that no key is read from a stream
            // that has run out.
            if (newRows.atEnd() || (!oldRows.atEnd() && oldRows.key() < newRows.key())) {
                ++result_.oldRows;
                missing << oldRows.keyText();
                oldRows.next();
            } else if (oldRows.atEnd() || newRows.key() < oldRows.key()) {
                ++result_.newRows;
                extra << newRows.keyText();
                newRows.next();
            } else {
                ++result_.oldRows;
                ++result_.newRows;
                compareRow(oldRows.row(), newRows.row(), oldRows.keyText());
                oldRows.next();
                newRows.next();
            }
        }
        const auto keys = [](const QStringList& found) {
            return QStringLiteral("FID ") + found.mid(0, keysShown).join(QStringLiteral(", "))
                + (found.size() > keysShown ? QStringLiteral(", …") : QString());
        };
        // Row differences go into the report before the columns, whose names were gathered while
        // the rows were walked.
        if (!missing.isEmpty())
            result_.differences << QStringLiteral("нет строк: ") + keys(missing);
        if (!extra.isEmpty())
            result_.differences << QStringLiteral("лишние строки: ") + keys(extra);
        for (const QString& column : differingColumns_)
            result_.differences << column;
    }

    void compareRow(const db::Query& oldRow, const db::Query& newRow, const QString& key)
    {
        std::vector<db::Value> sent(columns_.size());
        std::vector<db::Value> expected(columns_.size());
        std::vector<bool> known(columns_.size(), true);
        std::vector<QString> readErrors(columns_.size()); // of a value the run cannot read either
        CorrectedRow corrected;
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            Compared& column = columns_[i];
            if (column.read) {
                try {
                    sent[i] = asParamTakesIt(column.read(oldRow), column.mode, column.facts);
                } catch (const db::Error& error) {
                    // The run could not read it either: no stored value can match.
                    readErrors[i] = error.message();
                }
                expected[i] = sent[i];
            } else if (column.unwrittenValue) {
                expected[i] = *column.unwrittenValue;
            } else {
                known[i] = false;
            }
            if (column.corrected) {
                if (column.read && readErrors[i].isEmpty()) {
                    const std::optional<db::Value> inserted
                        = column.conversion->convert(sent[i], column.mode);
                    known[i] = inserted.has_value();
                    expected[i] = inserted.value_or(db::Value());
                }
                corrected.insert(column.newColumn, expected[i]);
            }
        }
        for (const CorrectionStatement* statement : corrections_) {
            const QString column = QLatin1String(statement->column);
            const db::Value before = corrected.value(column);
            corrected.insert(column, statement->effect(corrected));
            for (std::size_t i = 0; i < columns_.size(); ++i) {
                if (columns_[i].newColumn == column && !(corrected.value(column) == before))
                    known[i] = true; // the correction set it whatever it was
            }
        }
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            Compared& column = columns_[i];
            if (!known[i])
                continue;
            if (column.corrected)
                expected[i] = corrected.value(column.newColumn);
            const db::Value stored = newRow.Fields(static_cast<int>(i) + 1).AsVariant();
            const bool readable = readErrors[i].isEmpty();
            if (readable && sameMeaning(expected[i], stored, column.facts.isChar))
                continue;
            if (purpose_ == Purpose::Verify && !column.corrected && column.conversion && readable) {
                const std::optional<db::Value> converted
                    = column.conversion->convert(sent[i], column.mode);
                if (converted && sameMeaning(*converted, stored, column.facts.isChar))
                    continue;
            }
            if (!differingColumns_.contains(column.newColumn)) {
                differingColumns_ << column.newColumn;
                if (purpose_ == Purpose::Verify)
                    differingColumns_.last() += QStringLiteral(" (FID %1)").arg(key);
            }
            result_.values.push_back({ table_, key, column.newColumn,
                readable ? shownValue(expected[i]) : readErrors[i], shownValue(stored) });
        }
    }

    const CopyStep& step_;
    ComparedDatabases db_;
    QDate today_;
    Purpose purpose_;
    ReadBack readBack_;
    QString table_;
    std::vector<Compared> columns_;
    QHash<QString, ColumnFacts> oldFacts_;
    bool asSent_ = false; // the new table stores what it is sent (storesAsSent)
    std::vector<const CorrectionStatement*> corrections_;
    QStringList differingColumns_;
    TableComparison result_;
};

} // namespace

bool sameMeaning(const db::Value& sent, const db::Value& stored, bool charColumn)
{
    using Type = db::Value::Type;
    if (sent == stored) // the common case: the same type both sides
        return true;
    if (sent.isNull() || stored.isNull())
        return sent.isNull() && stored.isNull();
    if (sent.type() == Type::Text && stored.type() == Type::Text) {
        return sent.text() == stored.text()
            || (charColumn
                && withoutTrailingSpaces(sent.text()) == withoutTrailingSpaces(stored.text()));
    }
    if (sent.type() == Type::Bytes || stored.type() == Type::Bytes)
        return sent == stored;
    if (sent.type() == Type::DateTime || stored.type() == Type::DateTime) {
        return sent.type() == stored.type() && sameMoment(sent.dateTime(), stored.dateTime());
    }
    if (sent.type() == Type::Double || stored.type() == Type::Double) {
        const std::optional<double> a = approximately(sent);
        const std::optional<double> b = approximately(stored);
        return a && b && *a == *b;
    }
    if (stored.type() == Type::Text) // a number sent into a text column
        return !decimalText(sent).isEmpty() && decimalText(sent) == stored.text();
    const QString a = decimalText(sent);
    return !a.isEmpty() && a == decimalText(stored);
}

QString shownValue(const db::Value& value)
{
    switch (value.type()) {
    case db::Value::Type::Null:
        return QStringLiteral("NULL");
    case db::Value::Type::Double:
        return db::formatDouble(value.dbl());
    case db::Value::Type::DateTime:
        return db::formatDateTime(value.dateTime());
    case db::Value::Type::Text:
        return QLatin1Char('"') + QString(value.text()).replace(QChar(0), QStringLiteral("\\0"))
            + QLatin1Char('"');
    case db::Value::Type::Bytes:
        return QStringLiteral("<%1 байт>").arg(value.bytes().size());
    default:
        return decimalText(value);
    }
}

std::vector<ValueDifference> silentChanges(
    const QString& table, TransferObjects objects, QDate today, ReadBack readBack)
{
    const CopyStep* step = copyStepOf(table);
    if (step == nullptr)
        return {};
    const ComparedDatabases databases { objects.dbOld, objects.trOldReading, objects.dbNew,
        objects.trNewWriting };
    return StepComparison(*step, databases, today, Purpose::SilentChanges, readBack).run().values;
}

// Unlike silentChanges, hands back the whole result, including row counts and missing or extra
// rows.
TableComparison verifyCopiedTable(const CopyStep& step, ComparedDatabases databases, QDate today)
{
    return StepComparison(step, databases, today, Purpose::Verify).run();
}

struct RefusedColumns::Table {
    QHash<QString, ColumnFacts> facts;
    std::map<QString, ServerConversion> conversions;
};

RefusedColumns::RefusedColumns(ComparedDatabases databases, QDate today)
    : databases_(databases)
    , today_(today)
{
}

RefusedColumns::~RefusedColumns() = default;

QStringList RefusedColumns::of(const CopyStep& step, std::int64_t key)
{
    const QString table = QLatin1String(step.table);
    std::unique_ptr<Table>& known = tables_[table];
    if (!known) {
        auto facts = columnFacts(databases_.dbNew, databases_.trNew, table);
        known = std::make_unique<Table>();
        known->facts = std::move(facts);
    }
    RowStream oldRow(databases_.dbOld, databases_.trOld,
        QStringLiteral("SELECT * FROM %1 WHERE FID = %2").arg(table).arg(key), true,
        QStringLiteral("FID"));
    QStringList refused;
    if (oldRow.atEnd())
        return refused;
    for (const SentColumn& column : sentColumns(step, oldRow.row(), today_)) {
        if (!known->facts.contains(column.newColumn))
            continue;
        auto conversion = known->conversions.find(column.newColumn);
        if (conversion == known->conversions.end()) {
            conversion = known->conversions
                             .try_emplace(column.newColumn, databases_.dbNew, databases_.trNew,
                                 table, column.newColumn)
                             .first;
        }
        if (!conversion->second.convert(column.read(oldRow.row()), column.mode))
            refused << column.newColumn;
    }
    return refused;
}

} // namespace transfer

namespace transfer {

namespace {

// Adds no prefix, because these keys carry their own wording, such as a user number with a setting
// name or a login.
QString keysText(const QStringList& keys)
{
    return keys.mid(0, keysShown).join(QStringLiteral(", "))
        + (keys.size() > keysShown ? QStringLiteral(", …") : QString());
}

} // namespace

TableComparison verifyUserSettings(ComparedDatabases databases)
{
    TableComparison result;
    result.table = QLatin1String(settingsTable);
    result.columnsChecked = 1;
    std::map<std::pair<std::int32_t, QString>, QString> expected;
    forEachRow(databases.dbOld, databases.trOld,
        QStringLiteral("SELECT * FROM ") + QLatin1String(stepOfKind(StepKind::Users).table),
        [&](const db::Query& row) {
            const auto field
                = [&](const char* name) { return row.FieldByName(QLatin1String(name)); };
            const std::int32_t user = field("FID").AsInteger();
            for (const auto& [name, value] : userSettings(field))
                expected[{ user, name }] = value; // a name given twice keeps its last value
        });
    result.oldRows = static_cast<qint64>(expected.size());
    QStringList changed;
    QStringList extra;
    forEachRow(databases.dbNew, databases.trNew,
        QStringLiteral("SELECT FUSERID, FNAME, FVALUE FROM ") + QLatin1String(settingsTable),
        [&](const db::Query& row) {
            ++result.newRows;
            const std::pair<std::int32_t, QString> key { row.Fields(0).AsInteger(),
                row.Fields(1).AsString() };
            const QString shown = QStringLiteral("%1 %2").arg(key.first).arg(key.second);
            const auto found = expected.find(key);
            if (found == expected.end()) {
                extra << shown;
                return;
            }
            if (!sameMeaning(db::Value(found->second), row.Fields(2).AsVariant(), false))
                changed << shown;
            expected.erase(found);
        });
    QStringList missing;
    for (const auto& [key, value] : expected)
        missing << QStringLiteral("%1 %2").arg(key.first).arg(key.second);
    if (!missing.isEmpty())
        result.differences << QStringLiteral("нет строк: ") + keysText(missing);
    if (!extra.isEmpty())
        result.differences << QStringLiteral("лишние строки: ") + keysText(extra);
    if (!changed.isEmpty())
        result.differences << QStringLiteral("FVALUE (") + keysText(changed) + QLatin1Char(')');
    return result;
}

// Each copied login holds the role, as the user step grants it.
TableComparison verifyRoleGrants(ComparedDatabases databases)
{
    TableComparison result;
    result.table = QLatin1String(grantedRole);
    QSet<QString> granted;
    forEachRow(databases.dbNew, databases.trNew,
        QStringLiteral("SELECT TRIM(RDB$USER) FROM RDB$USER_PRIVILEGES "
                       "WHERE RDB$PRIVILEGE = 'M' AND RDB$RELATION_NAME = '%1'")
            .arg(QLatin1String(grantedRole)),
        [&](const db::Query& row) { granted << row.Fields(0).AsString(); });
    // Includes holders that have no row in the old user table. They are counted but not reported
    // as a difference.
    result.newRows = granted.size();
    QStringList missing;
    const CopyStep& users = stepOfKind(StepKind::Users);
    forEachRow(databases.dbOld, databases.trOld,
        QStringLiteral("SELECT * FROM ") + QLatin1String(users.table), [&](const db::Query& row) {
            ++result.oldRows;
            const QString login = row.FieldByName(QLatin1String(users.rowLineColumn)).AsString();
            // The login goes through delimitedIdentifier and then loses the surrounding quotes,
            // which gives the bare name to look for among the trimmed names of the grants.
            const QString quoted = delimitedIdentifier(login);
            if (!granted.contains(quoted.mid(1, quoted.size() - 2)))
                missing << withoutTrailingBlanks(login);
        });
    if (!missing.isEmpty())
        result.differences << QStringLiteral("нет роли у: ") + keysText(missing);
    return result;
}

// The run advances each new generator by the old value, so it stands at
// least there; one the run never reached, or one set back, stands lower.
TableComparison verifyGenerators(ComparedDatabases databases)
{
    TableComparison result;
    result.table = QStringLiteral("Генераторы");
    QStringList names;
    forEachRow(databases.dbOld, databases.trOld, QLatin1String(generatorNamesSelect),
        [&](const db::Query& row) { names << row.Fields(0).AsString(); });
    const auto valueOf
        = [](db::Database& database, db::Transaction& transaction, const QString& name) {
              std::int64_t value = 0;
              forEachRow(database, transaction, generatorValueSelect(exactQuotedIdentifier(name)),
                  [&](const db::Query& row) { value = row.Fields(0).AsVariant().bigInt(); });
              return value;
          };
    for (const QString& name : names) {
        if (!isRegularIdentifier(name))
            continue; // the run stops at it: there is no run to verify
        ++result.oldRows;
        const QString shown = withoutTrailingBlanks(name);
        const std::int64_t old = valueOf(databases.dbOld, databases.trOld, name);
        try {
            const std::int64_t now = valueOf(databases.dbNew, databases.trNew, name);
            ++result.newRows;
            if (now < old)
                result.differences
                    << QStringLiteral("%1 (было %2, стало %3)").arg(shown).arg(old).arg(now);
        } catch (const db::Error&) {
            result.differences << shown + QStringLiteral(" (нет в новой БД)");
        }
    }
    result.columnsChecked = 1;
    return result;
}

} // namespace transfer
