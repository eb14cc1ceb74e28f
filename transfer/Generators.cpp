#include "transfer/Transfer.h"

#include "db/Error.h"
#include "transfer/CopyDescription.h"
#include "transfer/Identifier.h"
#include "transfer/RowHelpers.h"

#include <QStringList>

#include <limits>
#include <stdexcept>

namespace {

// LIKE takes "_" as any one character, so "GENX..." names match as well.
QStringList oldGeneratorNames(db::Query& qry)
{
    transfer::openWholeResult(
        qry, transfer::readingSelect(transfer::stepOfKind(transfer::StepKind::Generators)));
    QStringList names;
    names.reserve(qry.RecordCount());
    transfer::forEachRow(qry,
        [&] { names.append(qry.FieldByName(QStringLiteral("RDB$GENERATOR_NAME")).AsString()); });
    return names;
}

std::int64_t wholeNumber(const QString& value)
{
    bool isNumber = false;
    const std::int64_t number = value.toLongLong(&isNumber);
    if (!isNumber)
        throw std::runtime_error(
            QStringLiteral("GEN_ID gave \"%1\", not a whole number").arg(value).toStdString());
    return number;
}

// Runs a one-row SELECT of a GEN_ID on the executor and returns its value.
std::int64_t generatorResult(db::Sql& sql, const QString& selectLine)
{
    transfer::setLines(sql, { selectLine });
    sql.ExecQuery();
    const QString value = sql.FieldByName(QStringLiteral("GEN_ID")).AsString();
    sql.Close();
    return wholeNumber(value);
}

// GEN_ID would wrap round past the end of BIGINT; a value that cannot be
// held is refused instead of bent.
std::int64_t advanced(std::int64_t value, std::int64_t by, const QString& name)
{
    constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t least = std::numeric_limits<std::int64_t>::min();
    if ((by > 0 && value > most - by) || (by < 0 && value < least - by))
        throw std::runtime_error(
            QStringLiteral("Генератор %1: сумма %2 и %3 выходит за пределы BIGINT")
                .arg(name)
                .arg(value)
                .arg(by)
                .toStdString());
    return value + by;
}

// Any name as stored, delimited: also one the server made (an identity
// column's RDB$1) or one that holds a quote.
QString delimited(const QString& storedName)
{
    QString name = transfer::withoutTrailingBlanks(storedName);
    return QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\"\""))
        + QLatin1Char('"');
}

// Sets the generator to the value in one statement, so nothing can come
// between reading it and stepping it; the value it then holds is checked.
void putBack(db::Sql& sql, const QString& quotedName, std::int64_t value)
{
    const QString number = QString::number(value);
    const std::int64_t now = generatorResult(sql,
        QStringLiteral("SELECT GEN_ID(%1, %2 - GEN_ID(%1, 0))  FROM RDB$DATABASE")
            .arg(quotedName, number));
    if (now != value)
        throw std::runtime_error(
            QStringLiteral("Генератор %1 стоит на %2").arg(quotedName).arg(now).toStdString());
}

} // namespace

// The names keep the blanks of their fixed-width column in the log; in a
// statement each is quoted exactly as stored. The new generator is advanced
// by the old value, not set to it. SET GENERATOR inside the run's
// transaction takes effect at its commit and goes with its rollback, also
// when the program is killed: the server ends the transaction then.
void Transfer::SetGenerators()
{
    db::Query& qry = objects_.qryOldReading;
    db::Sql& sql = objects_.sqlNewWriting;

    log_.AddLog(QString::fromUtf8(transfer::stepOfKind(transfer::StepKind::Generators).heading), 0);
    const QStringList names = oldGeneratorNames(qry);
    for (const QString& name : names) {
        log_.AddLog(QStringLiteral("Установка ") + name, 1);
        transfer::requireRegularIdentifier(name,
            QStringLiteral("Имя генератора \"%1\" не является допустимым идентификатором")
                .arg(transfer::withoutTrailingBlanks(name)));
        const QString quoted = transfer::exactQuotedIdentifier(name);
        transfer::openWholeResult(qry, transfer::generatorValueSelect(quoted));
        const std::int64_t oldValue
            = wholeNumber(qry.FieldByName(QStringLiteral("GEN_ID")).AsString());
        const std::int64_t newValue = generatorResult(sql, transfer::generatorValueSelect(quoted));
        transfer::executeLines(sql,
            { QStringLiteral("SET GENERATOR ") + quoted + QStringLiteral(" TO ")
                + QString::number(advanced(newValue, oldValue, quoted)) });
    }
    log_.AddLog(transfer::ok, 1);
}

// Every generator of the new database, system ones apart: a trigger or an
// identity column may draw on any of them, and no rollback takes that back.
void Transfer::noteGenerators()
{
    generatorsAtStart_.clear();
    db::Query names(objects_.dbNew, objects_.trNewWriting, QStringLiteral("qryGenerators"));
    transfer::openWholeResult(names,
        QStringLiteral("SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS "
                       "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) <> 1 ORDER BY 1"));
    QStringList quotedNames;
    transfer::forEachRow(names, [&] { quotedNames << delimited(names.Fields(0).AsString()); });
    for (const QString& quoted : quotedNames)
        generatorsAtStart_.push_back({ quoted,
            generatorResult(objects_.sqlNewWriting, transfer::generatorValueSelect(quoted)) });
}

// After the rollback, in a transaction of its own: the run's own SET
// GENERATOR went with the rollback, and GEN_ID acts outside any transaction.
// Every generator is tried, also after one has failed; each that may stay
// moved gets a log line, and the report names them with their values so
// that they can be set by hand.
Transfer::GeneratorsNotPutBack Transfer::putGeneratorsBack()
{
    GeneratorsNotPutBack report;
    db::Transaction transaction(objects_.dbNew, trNewWritingParams, trNewWritingDefault);
    db::Sql sql(objects_.dbNew, transaction, QStringLiteral("sqlGenerators"));
    for (const NotedGenerator& generator : generatorsAtStart_) {
        try {
            if (!transaction.Active())
                transaction.StartTransaction();
            putBack(sql, generator.quotedName, generator.value);
        } catch (const std::exception& error) {
            if (report.error.isEmpty())
                report.error = db::messageOf(error);
            const QString value = QString::number(generator.value);
            report.generators << generator.quotedName + QStringLiteral(" = ") + value;
            log_.AddLog(QStringLiteral("Не удалось вернуть генератор ") + generator.quotedName
                    + QStringLiteral(" к значению ") + value,
                1);
        }
    }
    generatorsAtStart_.clear();
    try {
        if (transaction.Active())
            transaction.Commit();
    } catch (const std::exception&) {
        // It only stepped generators, which its end does not touch.
    }
    return report;
}
