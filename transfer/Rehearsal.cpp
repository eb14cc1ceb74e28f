#include "transfer/Rehearsal.h"

#include "db/Error.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "transfer/CopyCompare.h"
#include "transfer/Identifier.h"
#include "transfer/RowHelpers.h"
#include "transfer/RunEvents.h"
#include "transfer/TransactionWords.h"
#include "transfer/Transfer.h"
#include "transfer/Unattended.h"

#include <QHash>
#include <QRegularExpression>

#include <map>
#include <optional>
#include <tuple>

namespace transfer {

QStringList linesOf(const QString& message)
{
    return message.split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
}

namespace {

constexpr int rowsShown = 3;

// What the server names in its message: `column "T"."C"` (a NOT NULL or
// domain refusal), `("C" = value)` of a key, `on table "T"`.
QString namedColumn(const QString& message)
{
    static const QRegularExpression column(QStringLiteral("column \"[^\"]+\"\\.\"([^\"]+)\""));
    static const QRegularExpression key(QStringLiteral("Problematic key value is \\((.*)\\)"));
    static const QRegularExpression keyPart(QStringLiteral("\"([^\"]+)\" = "));
    if (const auto match = column.match(message); match.hasMatch())
        return match.captured(1);
    const auto match = key.match(message);
    if (!match.hasMatch())
        return {};
    QStringList names;
    for (auto parts = keyPart.globalMatch(match.captured(1)); parts.hasNext();)
        names << parts.next().captured(1);
    return names.join(QStringLiteral(", "));
}

// The most telling line, without the value it quotes, so that the rows
// refused for one reason fall together: the server heads many refusals with
// a general line ("Dynamic SQL Error", "SQL error code = -303", "arithmetic
// exception, numeric overflow, or string truncation") and says what it is
// in a later one.
QString causeOf(const QString& message)
{
    static const QRegularExpression value(QStringLiteral(", value \".*\"$"));
    static const QRegularExpression general(QStringLiteral(
        "^(Dynamic SQL Error|SQL error code = -?[0-9]+|arithmetic exception, numeric overflow, or "
        "string truncation)$"));
    const QStringList lines = linesOf(message);
    QString cause = lines.isEmpty() ? message : lines.front();
    for (const QString& line : lines) {
        if (!general.match(line).hasMatch()) {
            cause = line;
            break;
        }
    }
    cause.remove(value);
    return cause;
}

// Which column of the new table refused a row where the server's message
// names none: the one a CHECK constraint reads, from the catalogue, or the
// values the new table would not take, each as the step sends it asked of
// the server in its column's type; in snapshots of both databases of their
// own.
class RefusedValues {
public:
    RefusedValues(RunContext& context, QDate today)
        : context_(context)
        , today_(today)
        , trOld_(context.dbOld, snapshotReadWords, db::DefaultAction::Commit)
        , trNew_(context.dbNew, snapshotReadWords, db::DefaultAction::Commit)
    {
    }

    // The columns, joined; empty when the server takes every value alone or
    // the row has no key to find it again by.
    QString columnsOf(const QString& table, const QString& key)
    {
        const CopyStep* step = copyStepOf(table);
        bool isNumber = false;
        const qint64 fid = key.toLongLong(&isNumber);
        if (step == nullptr || !isNumber)
            return {};
        try {
            if (!trOld_.Active())
                trOld_.StartTransaction();
            if (!trNew_.Active())
                trNew_.StartTransaction();
            if (!refused_)
                refused_.emplace(
                    ComparedDatabases { context_.dbOld, trOld_, context_.dbNew, trNew_ }, today_);
            return refused_->of(*step, fid).join(QStringLiteral(", "));
        } catch (const std::exception&) {
            return {}; // what stops the asking stops the rehearsal too, which says it
        }
    }

    // The one column of the new table that the CHECK constraint the
    // message names reads, as the catalogue gives the constraint's
    // triggers' dependencies; empty for another refusal, or a constraint
    // that reads more than one column or another table.
    QString checkedColumn(const QString& message)
    {
        static const QRegularExpression check(
            QStringLiteral("CHECK constraint (.+) on view or table (.+)$"),
            QRegularExpression::MultilineOption);
        const QRegularExpressionMatch match = check.match(message);
        if (!match.hasMatch())
            return {};
        const QString constraint = match.captured(0);
        const auto known = checkedColumns_.constFind(constraint);
        if (known != checkedColumns_.constEnd())
            return *known;
        QString column = checkedColumnOf(match.captured(1).trimmed(), match.captured(2).trimmed());
        checkedColumns_.insert(constraint, column);
        return column;
    }

private:
    QString checkedColumnOf(const QString& constraint, const QString& table)
    {
        const auto literal = [](QString text) {
            return QLatin1Char('\'')
                + text.trimmed().replace(QLatin1Char('\''), QStringLiteral("''"))
                + QLatin1Char('\'');
        };
        try {
            if (!trNew_.Active())
                trNew_.StartTransaction();
            const QStringList columns = firstColumnOf(context_.dbNew, trNew_,
                QStringLiteral("SELECT DISTINCT TRIM(d.RDB$DEPENDED_ON_NAME) || '.' || "
                               "TRIM(d.RDB$FIELD_NAME) FROM RDB$RELATION_CONSTRAINTS rc "
                               "JOIN RDB$CHECK_CONSTRAINTS cc ON cc.RDB$CONSTRAINT_NAME = "
                               "rc.RDB$CONSTRAINT_NAME JOIN RDB$DEPENDENCIES d ON "
                               "d.RDB$DEPENDENT_NAME = cc.RDB$TRIGGER_NAME WHERE "
                               "rc.RDB$CONSTRAINT_TYPE = 'CHECK' AND rc.RDB$CONSTRAINT_NAME = %1 "
                               "AND rc.RDB$RELATION_NAME = %2 AND d.RDB$FIELD_NAME IS NOT NULL")
                    .arg(literal(constraint), literal(table)));
            const QString prefix = table + QLatin1Char('.');
            if (columns.size() != 1 || !columns.front().startsWith(prefix))
                return {};
            return columns.front().mid(prefix.size());
        } catch (const std::exception&) {
            return {}; // what stops the asking stops the rehearsal too, which says it
        }
    }

    RunContext& context_;
    QDate today_;
    db::Transaction trOld_;
    db::Transaction trNew_;
    QHash<QString, QString> checkedColumns_; // by the message's naming of the constraint
    std::optional<RefusedColumns> refused_;  // made once the transactions are started
};

// The run's refusals and warnings, grouped in the order first met.
class Findings : public transfer::RunEvents {
public:
    Findings(RunContext& context, QDate today)
        : refusedValues_(context, today)
    {
    }

    // Where the server names no column, the constraint it names is looked
    // up, else the values are asked one by one.
    void rowRefused(const transfer::RefusedRow& row) override
    {
        QString column = namedColumn(row.message);
        if (column.isEmpty())
            column = refusedValues_.checkedColumn(row.message);
        if (column.isEmpty())
            column = refusedValues_.columnsOf(row.step.table, row.key);
        add(row.step.table, column, causeOf(row.message), true, row.key, row.message);
    }

    void stepFailed(const transfer::StepFailure& failure) override
    {
        QString column = namedColumn(failure.message);
        if (column.isEmpty())
            column = refusedValues_.checkedColumn(failure.message);
        add(failure.step.table, column, linesOf(failure.message).join(QStringLiteral(" / ")), true,
            {}, {});
    }

    void notRehearsed(const QString& what) override { warn({}, what); }

    void valueChanged(const transfer::ValueDifference& difference) override
    {
        add(difference.table, difference.column,
            QStringLiteral("сервер примет значение, но сохранит его иначе"), false, difference.key,
            difference.sent + QStringLiteral(" → ") + difference.stored);
    }

    void comparisonFailed(const transfer::StepName& step, const QString& message) override
    {
        add(step.table, {},
            QStringLiteral("перенесённые значения не сравнить: ") + linesOf(message).join(" / "),
            false, {}, {});
    }

    void warn(const QString& table, const QString& what) { add(table, {}, what, false, {}, {}); }
    std::vector<Problem> take() { return std::move(problems_); }

private:
    void add(const QString& table, const QString& column, const QString& what, bool stopsRun,
        const QString& key, const QString& message)
    {
        const auto id = std::make_tuple(table, column, sameCause(what));
        auto found = index_.find(id);
        if (found == index_.end()) {
            found = index_.emplace(id, problems_.size()).first;
            problems_.push_back({ table, column, what, stopsRun, 0, {}, {} });
        }
        Problem& problem = problems_[found->second];
        if (key.isEmpty())
            return;
        ++problem.rows;
        if (problem.keys.size() < rowsShown) {
            problem.keys << key;
            problem.messages << message;
        }
    }

    // A cause as its group knows it: the length of the value that did not
    // fit is the row's, and rows of one column cut short are one problem.
    static QString sameCause(QString what)
    {
        static const QRegularExpression length(QStringLiteral("\\b(of length|actual) [0-9]+"));
        return what.replace(length, QStringLiteral("\\1"));
    }

    RefusedValues refusedValues_;
    std::vector<Problem> problems_;
    std::map<std::tuple<QString, QString, QString>, std::size_t> index_;
};

// The run expects an empty new database; rows already there may or may not
// stop it, which the rehearsal finds out. Every user table is looked at.
void warnOfRowsInNewDatabase(RunContext& context, Findings& findings)
{
    db::Transaction reading(context.dbNew, snapshotReadWords, db::DefaultAction::Commit);
    reading.StartTransaction();
    const QStringList names = firstColumnOf(context.dbNew, reading,
        QStringLiteral(
            "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
            "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL ORDER BY 1"));
    db::Query any(context.dbNew, reading, QStringLiteral("qryAny"));
    for (const QString& name : names) {
        if (!transfer::isRegularIdentifier(name))
            continue;
        any.SQL().Clear();
        any.SQL().Add(QStringLiteral("SELECT FIRST 1 1 FROM ") + name);
        any.Open();
        any.FetchAll();
        if (any.RecordCount() > 0)
            findings.warn(name, QStringLiteral("новая БД не пуста: в таблице уже есть строки"));
        any.Close();
    }
    reading.Commit();
}

} // namespace

CheckResult checkTransfer(
    RunContext& context, QDate today, RunEvents* progress, bool insertBatching)
{
    Findings findings(context, today);
    warnOfRowsInNewDatabase(context, findings);
    SilentLog log;
    NoWindow window;
    Transfer rehearsed(context.objects(), log, window, [today] { return today; });
    rehearsed.setInsertBatching(insertBatching);
    rehearsed.addListener(findings);
    if (progress != nullptr)
        rehearsed.addListener(*progress);
    CheckResult result;
    result.wouldCommit = rehearsed.rehearse();
    result.stopped = rehearsed.outcome() == Transfer::Outcome::Stopped;
    result.problems = findings.take();
    return result;
}

} // namespace transfer
