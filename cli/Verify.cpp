#include "cli/Verify.h"

#include "cli/CopyPlan.h"
#include "cli/Schema.h"
#include "cli/ValueRules.h"
#include "db/Error.h"
#include "db/Transaction.h"

#include <QHash>

namespace {


struct Side {
    db::Database& database;
    db::Transaction& transaction;
    Schema schema;
};

// A sum of one hash per row, so the rows' order does not matter; the key
// goes into each hash, so values swapped between rows do.
using Checksums = std::vector<quint64>;

quint64 cellHash(const QString& key, const QString& value)
{
    return qHash(key + QChar(0x1f) + value, 0);
}

struct Compared {
    ColumnCopy copy;
    const ColumnInfo* target;
    Family family;
};

class TableVerify {
public:
    TableVerify(Side& oldSide, Side& newSide, const TableCopy& step, QDate today)
        : old_(oldSide), new_(newSide), step_(step), today_(today)
    {
        result_.table = step.table;
    }

    TableComparison run()
    {
        const TableInfo* oldTable = findTable(old_, QStringLiteral("нет в текущей БД"));
        const TableInfo* newTable = findTable(new_, QStringLiteral("нет в новой БД"));
        if (oldTable == nullptr || newTable == nullptr)
            return result_;
        hasFid_ = oldTable->column(QStringLiteral("FID")) && newTable->column(QStringLiteral("FID"));
        for (const ColumnCopy& copy : columnCopies(step_, oldTable->columnNames())) {
            const ColumnInfo* target = newTable->column(copy.newColumn);
            if (copy.newColumn.isEmpty() || !oldTable->column(copy.oldColumn))
                continue;
            if (target == nullptr) {
                result_.differences << copy.newColumn + QStringLiteral(" (нет в новой БД)");
                continue;
            }
            columns_.push_back({ copy, target, target->family() });
        }
        result_.columnsChecked = static_cast<int>(columns_.size());
        const Checksums oldSums = readOld();
        const Checksums newSums = readNew();
        // A missing or extra row changes every column's sum: the count alone
        // says what is wrong then.
        if (result_.oldRows != result_.newRows) {
            result_.differences.prepend(QStringLiteral("число строк"));
            return result_;
        }
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            if (oldSums[i] != newSums[i])
                result_.differences << columns_[i].copy.newColumn;
        }
        return result_;
    }

private:
    const TableInfo* findTable(Side& side, const QString& absence)
    {
        const auto found = side.schema.tables.constFind(step_.table);
        if (found != side.schema.tables.constEnd())
            return &*found;
        result_.differences << absence;
        return nullptr;
    }

    QString keyOf(const db::Query& row, qint64 number) const
    {
        return hasFid_ ? row.FieldByName(QStringLiteral("FID")).AsString()
                       : QString::number(number);
    }

    Checksums readOld()
    {
        Checksums sums(columns_.size(), 0);
        forEachRow(old_.database, old_.transaction, QStringLiteral("SELECT * FROM ") + step_.table,
            [&](const db::Query& row) {
                const QString key = keyOf(row, ++result_.oldRows);
                for (std::size_t i = 0; i < columns_.size(); ++i)
                    sums[i] += cellHash(key, oldValue(row, columns_[i]));
            });
        return sums;
    }

    QString oldValue(const db::Query& row, const Compared& column) const
    {
        try {
            const db::Value sent = sentValue(row, column.copy, column.target, today_);
            return canonical(corrected(sent, column.copy, row), column.family);
        } catch (const db::Error& error) {
            return QStringLiteral("\x03") + error.message(); // the run could not read it either
        }
    }

    Checksums readNew()
    {
        QStringList names;
        for (const Compared& column : columns_)
            names << column.copy.newColumn;
        if (hasFid_)
            names << QStringLiteral("FID");
        Checksums sums(columns_.size(), 0);
        forEachRow(new_.database, new_.transaction,
            QStringLiteral("SELECT ") + names.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
                + step_.table,
            [&](const db::Query& row) {
                const QString key = keyOf(row, ++result_.newRows);
                for (std::size_t i = 0; i < columns_.size(); ++i)
                    sums[i] += cellHash(key,
                        canonical(row.Fields(static_cast<int>(i)).AsVariant(), columns_[i].family));
            });
        return sums;
    }

    Side& old_;
    Side& new_;
    const TableCopy& step_;
    QDate today_;
    bool hasFid_ = false;
    std::vector<Compared> columns_;
    TableComparison result_;
};

} // namespace

std::vector<TableComparison> verifyTransfer(db::Database& dbOld, db::Database& dbNew, QDate today)
{
    db::Transaction trOld(dbOld, snapshotReadWords, db::DefaultAction::Commit);
    db::Transaction trNew(dbNew, snapshotReadWords, db::DefaultAction::Commit);
    trOld.StartTransaction();
    trNew.StartTransaction();
    Side oldSide { dbOld, trOld, readSchema(dbOld, trOld) };
    Side newSide { dbNew, trNew, readSchema(dbNew, trNew) };
    std::vector<TableComparison> tables;
    for (const TableCopy& step : copySteps())
        tables.push_back(TableVerify(oldSide, newSide, step, today).run());
    trNew.Commit();
    trOld.Commit();
    return tables;
}

QString formatComparison(const std::vector<TableComparison>& tables)
{
    const QString row = QStringLiteral("%1 %2 %3 %4  %5\n");
    QString text = row.arg(QStringLiteral("Таблица"), -14)
                       .arg(QStringLiteral("Строк было"), 11)
                       .arg(QStringLiteral("Строк стало"), 11)
                       .arg(QStringLiteral("Столбцов"), 8)
                       .arg(QStringLiteral("Расхождения"));
    for (const TableComparison& table : tables) {
        text += row.arg(table.table, -14)
                    .arg(table.oldRows, 11)
                    .arg(table.newRows, 11)
                    .arg(table.columnsChecked, 8)
                    .arg(table.differences.isEmpty() ? QStringLiteral("нет")
                                                     : table.differences.join(QStringLiteral(", ")));
    }
    return text;
}
