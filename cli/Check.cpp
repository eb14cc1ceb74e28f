#include "cli/Check.h"

#include "cli/CopyPlan.h"
#include "cli/Schema.h"
#include "cli/ValueRules.h"
#include "db/Error.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "transfer/Identifier.h"

#include <QHash>
#include <QSet>

#include <map>
#include <tuple>

namespace {

constexpr int keysShown = 5;

// Problems gathered by table, column and kind, in the order first met.
class Findings {
public:
    void add(const QString& table, const QString& column, const QString& what, bool stopsRun,
        const QString& key = {})
    {
        const auto id = std::make_tuple(table, column, what);
        auto found = index_.find(id);
        if (found == index_.end()) {
            found = index_.emplace(id, problems_.size()).first;
            problems_.push_back({ table, column, what, stopsRun, 0, {} });
        }
        Problem& problem = problems_[found->second];
        if (key.isEmpty())
            return;
        ++problem.rows;
        if (problem.keys.size() < keysShown)
            problem.keys << key;
    }
    std::vector<Problem> take() { return std::move(problems_); }

private:
    std::vector<Problem> problems_;
    std::map<std::tuple<QString, QString, QString>, std::size_t> index_;
};

struct Databases {
    db::Database& dbOld;
    db::Database& dbNew;
    db::Transaction& trOld;
    db::Transaction& trNew;
    Schema oldSchema;
    Schema newSchema;
    QDate today;
};

// One column of a copy with what both schemas say of it.
struct Column {
    ColumnCopy copy;
    const ColumnInfo* oldInfo;
    const ColumnInfo* newInfo;
    bool checked; // its values are worth checking against the new column
};

class TableCheck {
public:
    TableCheck(Databases& dbs, const TableCopy& step, Findings& findings)
        : dbs_(dbs)
        , step_(step)
        , out_(findings)
        , oldTable_(dbs.oldSchema.tables.value(step.table))
        , newTable_(dbs.newSchema.tables.value(step.table))
    {
    }

    void run()
    {
        const bool hasOld = dbs_.oldSchema.tables.contains(step_.table);
        if (!hasOld)
            out_.add(step_.table, {}, QStringLiteral("в текущей БД нет таблицы"), true);
        if (!dbs_.newSchema.tables.contains(step_.table))
            out_.add(step_.table, {}, QStringLiteral("в новой БД нет таблицы"), true);
        if (!hasOld || !dbs_.newSchema.tables.contains(step_.table))
            return;
        describeColumns(hasRows());
        readRows();
        finishKeys();
    }

private:
    // One row read, not a count: the check reads each table's data once.
    bool hasRows()
    {
        bool any = false;
        forEachRow(dbs_.dbOld, dbs_.trOld, QStringLiteral("SELECT FIRST 1 1 FROM ") + step_.table,
            [&](const db::Query&) { any = true; });
        return any;
    }

    // What the metadata alone shows; with no rows the run prepares no
    // insert, so what concerns the insert only would not stop it.
    void describeColumns(bool hasRows)
    {
        QSet<QString> written;
        QSet<QString> checkedColumns;
        for (const ColumnCopy& copy : columnCopies(step_, oldTable_.columnNames())) {
            const ColumnInfo* oldInfo = oldTable_.column(copy.oldColumn);
            const ColumnInfo* newInfo
                = copy.newColumn.isEmpty() ? nullptr : newTable_.column(copy.newColumn);
            bool checked = oldInfo != nullptr && newInfo != nullptr && copy.inserted;
            if (step_.generic && !transfer::isRegularIdentifier(copy.oldColumn))
                out_.add(step_.table, copy.oldColumn,
                    QStringLiteral("имя столбца не является обычным идентификатором"), true);
            if (oldInfo == nullptr)
                out_.add(step_.table, copy.oldColumn, QStringLiteral("в текущей таблице нет столбца"),
                    hasRows);
            if (!copy.newColumn.isEmpty() && newInfo == nullptr)
                out_.add(step_.table, copy.newColumn, QStringLiteral("в новой таблице нет столбца"),
                    hasRows);
            if (checked) {
                if (const auto refusal = unconvertible(sentFamily(copy, *oldInfo), *newInfo)) {
                    out_.add(step_.table, copy.newColumn, *refusal, hasRows);
                    checked = false;
                }
            }
            if (copy.inserted && !copy.newColumn.isEmpty())
                written.insert(copy.newColumn);
            if (checked)
                checkedColumns.insert(copy.newColumn);
            columns_.push_back({ copy, oldInfo, newInfo, checked });
        }
        for (const ColumnInfo& column : newTable_.columns) {
            if (column.notNull && !column.hasDefault && !written.contains(column.name))
                out_.add(step_.table, column.name,
                    QStringLiteral("столбец NOT NULL без значения по умолчанию не заполняется"),
                    hasRows);
        }
        for (const QStringList& key : newTable_.uniqueKeys) {
            if (std::all_of(key.begin(), key.end(), 
                    [&](const QString& name) { return checkedColumns.contains(name); }))
                uniqueKeys_.push_back({ key, {} });
        }
        // Only key values are kept per row; the group step needs FID too.
        for (const auto& [key, seen] : uniqueKeys_)
            keyColumns_.unite(QSet<QString>(key.begin(), key.end()));
        keyColumns_.insert(QStringLiteral("FID"));
    }

    void readRows()
    {
        const bool hasFid = oldTable_.column(QStringLiteral("FID")) != nullptr;
        qint64 number = 0;
        forEachRow(dbs_.dbOld, dbs_.trOld, QStringLiteral("SELECT * FROM ") + step_.table,
            [&](const db::Query& row) {
                ++number;
                const QString key = hasFid
                    ? row.FieldByName(QStringLiteral("FID")).AsString()
                    : QStringLiteral("#%1").arg(number);
                checkRow(row, key);
            });
    }

    void checkRow(const db::Query& row, const QString& key)
    {
        QHash<QString, QString> sentByColumn;
        for (const Column& column : columns_) {
            if (column.oldInfo == nullptr)
                continue;
            db::Value sent;
            try {
                sent = sentValue(row, column.copy, column.newInfo, dbs_.today);
            } catch (const db::Error& error) {
                out_.add(step_.table, column.copy.oldColumn,
                    QStringLiteral("значение не читается так, как его читает перенос: ")
                        + error.message(),
                    true, key);
                continue;
            }
            if (!column.checked)
                continue;
            if (const auto problem = misfit(sent, *column.newInfo))
                out_.add(step_.table, column.copy.newColumn, problem->what, problem->stopsRun, key);
            if (keyColumns_.contains(column.copy.newColumn))
                sentByColumn.insert(column.copy.newColumn, canonical(sent, column.newInfo->family()));
        }
        checkSpecialRules(row, key, sentByColumn);
        for (auto& [columns, seen] : uniqueKeys_) {
            QStringList parts;
            for (const QString& name : columns)
                parts << sentByColumn.value(name);
            const QString value = parts.join(QChar(0x1f));
            if (seen.contains(value))
                out_.add(step_.table, columns.join(QStringLiteral(", ")),
                    QStringLiteral("повторяющийся ключ (первая строка с ним: %1)").arg(seen.value(value)),
                    true, key);
            else
                seen.insert(value, key);
        }
    }

    void checkSpecialRules(const db::Query& row, const QString& key,
        const QHash<QString, QString>& sent)
    {
        if (step_.table == QLatin1String("TUSERS") && oldTable_.column(QStringLiteral("FLOGIN"))) {
            const QString login = row.FieldByName(QStringLiteral("FLOGIN")).AsString();
            if (!transfer::isRegularIdentifier(login))
                out_.add(step_.table, QStringLiteral("FLOGIN"),
                    QStringLiteral("логин не является обычным идентификатором: роль не выдать"),
                    true, key + QStringLiteral(" «") + login + QStringLiteral("»"));
        }
        if (step_.table == QLatin1String("TGOODSGROOP") && sent.contains(QStringLiteral("FID"))) {
            groupIds_.insert(sent.value(QStringLiteral("FID")));
            const db::Value parent = row.FieldByName(QStringLiteral("FIDPARENT")).AsVariant();
            if (!parent.isNull())
                groupParents_.push_back({ canonical(parent, Family::Number), key });
        }
    }

    void finishKeys()
    {
        for (const auto& [parent, key] : groupParents_) {
            if (!groupIds_.contains(parent))
                out_.add(step_.table, QStringLiteral("FIDPARENT"),
                    QStringLiteral("нет родительской группы: ключ FK_TGOODSGROOP_1 не создать"),
                    true, key + QStringLiteral(" → ") + parent);
        }
    }

    Databases& dbs_;
    const TableCopy& step_;
    Findings& out_;
    TableInfo oldTable_;
    TableInfo newTable_;
    std::vector<Column> columns_;
    std::vector<std::pair<QStringList, QHash<QString, QString>>> uniqueKeys_;
    QSet<QString> keyColumns_;
    QSet<QString> groupIds_;
    std::vector<std::pair<QString, QString>> groupParents_;
};

void checkNewDatabaseObjects(Databases& dbs, Findings& out)
{
    if (!dbs.newSchema.constraints.contains(QStringLiteral("FK_TGOODSGROOP_1")))
        out.add(QStringLiteral("TGOODSGROOP"), {},
            QStringLiteral("в новой БД нет ключа FK_TGOODSGROOP_1, который перенос удаляет и создаёт"),
            true);
    if (!dbs.newSchema.roles.contains(QStringLiteral("RUSER")))
        out.add(QStringLiteral("TUSERS"), {}, QStringLiteral("в новой БД нет роли RUSER"), true);
    if (!dbs.newSchema.procedures.contains(QStringLiteral("PUSERSCONFIG_EDITCONFIG")))
        out.add(QStringLiteral("TUSERS"), {},
            QStringLiteral("в новой БД нет процедуры PUSERSCONFIG_EDITCONFIG"), true);
}

void checkNewDatabaseEmpty(Databases& dbs, Findings& out)
{
    QStringList tables = copiedTables();
    tables << QStringLiteral("TUSERSCONFIG");
    for (const QString& table : tables) {
        if (!dbs.newSchema.tables.contains(table))
            continue;
        qint64 rows = 0;
        forEachRow(dbs.dbNew, dbs.trNew, QStringLiteral("SELECT COUNT(*) FROM ") + table,
            [&](const db::Query& row) { rows = row.Fields(0).AsVariant().bigInt(); });
        if (rows > 0)
            out.add(table, {}, QStringLiteral("новая БД не пуста: в таблице %1 строк").arg(rows),
                true);
    }
}

void checkGenerators(Databases& dbs, Findings& out)
{
    for (const QString& name : dbs.oldSchema.generatorNames) {
        const QString shown = transfer::withoutTrailingBlanks(name);
        if (!transfer::isRegularIdentifier(name))
            out.add({}, shown, QStringLiteral("имя генератора не является обычным идентификатором"),
                true);
        else if (!dbs.newSchema.allGenerators.contains(shown))
            out.add({}, shown, QStringLiteral("в новой БД нет генератора"), true);
    }
}

} // namespace

std::vector<Problem> checkTransfer(db::Database& dbOld, db::Database& dbNew, QDate today)
{
    db::Transaction trOld(dbOld, snapshotReadWords, db::DefaultAction::Commit);
    db::Transaction trNew(dbNew, snapshotReadWords, db::DefaultAction::Commit);
    trOld.StartTransaction();
    trNew.StartTransaction();
    Databases dbs { dbOld, dbNew, trOld, trNew, readSchema(dbOld, trOld), readSchema(dbNew, trNew),
        today };
    Findings findings;
    checkNewDatabaseEmpty(dbs, findings);
    checkNewDatabaseObjects(dbs, findings);
    for (const TableCopy& step : copySteps())
        TableCheck(dbs, step, findings).run();
    checkGenerators(dbs, findings);
    trNew.Commit();
    trOld.Commit();
    return findings.take();
}

QString describe(const Problem& problem)
{
    QString subject = problem.table.isEmpty() ? QStringLiteral("Генератор ") + problem.column
                                              : problem.table;
    if (!problem.table.isEmpty() && !problem.column.isEmpty())
        subject += QLatin1Char('.') + problem.column;
    QString line = (problem.stopsRun ? QStringLiteral("ОШИБКА  ") : QStringLiteral("ВНИМАНИЕ  "))
        + subject + QStringLiteral(": ") + problem.what;
    if (problem.rows > 0) {
        line += QStringLiteral(" — строк: %1; ключи: %2").arg(problem.rows).arg(problem.keys.join(QStringLiteral(", ")));
        if (problem.rows > problem.keys.size())
            line += QStringLiteral(", …");
    }
    return line;
}
