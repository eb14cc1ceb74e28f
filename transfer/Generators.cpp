#include "transfer/Transfer.h"

#include "db/Error.h"
#include "transfer/CopyDescription.h"
#include "transfer/Identifier.h"
#include "transfer/RowHelpers.h"

#include <QStringList>

#include <stdexcept>

namespace {

// LIKE takes "_" as any one character, so "GENX..." names match as well.
QStringList oldGeneratorNames(db::Query& qry)
{
    transfer::openWholeResult(qry, QLatin1String(transfer::generatorNamesSelect));
    QStringList names;
    names.reserve(qry.RecordCount());
    transfer::forEachRow(qry, [&] {
        names.append(qry.FieldByName(QStringLiteral("RDB$GENERATOR_NAME")).AsString());
    });
    return names;
}

// Runs a one-row SELECT of a GEN_ID on the executor and returns its value.
std::int64_t generatorResult(db::Sql& sql, const QString& selectLine)
{
    transfer::setLines(sql, { selectLine });
    sql.ExecQuery();
    const QString value = sql.FieldByName(QStringLiteral("GEN_ID")).AsString();
    sql.Close();
    bool isNumber = false;
    const std::int64_t number = value.toLongLong(&isNumber);
    if (!isNumber)
        throw std::runtime_error(
            QStringLiteral("GEN_ID gave \"%1\", not a whole number").arg(value).toStdString());
    return number;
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
// by the old value, not set to it; GEN_ID acts at once and outside the
// transaction, so its value before is noted for the failure path.
void Transfer::SetGenerators()
{
    db::Query& qry = objects_.qryOldReading;
    db::Sql& sql = objects_.sqlNewWriting;

    log_.AddLog(
        QString::fromUtf8(transfer::stepOfKind(transfer::StepKind::Generators).heading), 0);
    const QStringList names = oldGeneratorNames(qry);
    for (const QString& name : names) {
        log_.AddLog(QStringLiteral("Установка ") + name, 1);
        transfer::requireRegularIdentifier(name,
            QStringLiteral("Имя генератора \"%1\" не является допустимым идентификатором")
                .arg(transfer::withoutTrailingBlanks(name)));
        const QString quoted = transfer::exactQuotedIdentifier(name);
        const QString readValue = transfer::generatorValueSelect(quoted);
        transfer::openWholeResult(qry, readValue);
        const QString oldValue = qry.FieldByName(QStringLiteral("GEN_ID")).AsString();
        const std::int64_t noted = generatorResult(sql, readValue);
        // Noted before the step: a step whose answer is lost may have acted.
        advancedGenerators_.push_back({ quoted, noted });
        transfer::setLines(sql,
            { QStringLiteral("SELECT GEN_ID(") + quoted + QStringLiteral(", ") + oldValue
                + QStringLiteral(")  FROM RDB$DATABASE") });
        sql.ExecQuery();
        sql.Close();
    }
    log_.AddLog(transfer::ok, 1);
}

// Every generator is tried, also after one has failed; each that stays
// advanced gets a log line, and the report names them with their values so
// that they can be set by hand.
Transfer::GeneratorsNotPutBack Transfer::putGeneratorsBack()
{
    GeneratorsNotPutBack report;
    for (const AdvancedGenerator& generator : advancedGenerators_) {
        try {
            putBack(objects_.sqlNewWriting, generator.quotedName, generator.noted);
        } catch (const std::exception& error) {
            if (report.error.isEmpty())
                report.error = db::messageOf(error);
            const QString value = QString::number(generator.noted);
            report.generators << generator.quotedName + QStringLiteral(" = ") + value;
            log_.AddLog(QStringLiteral("Не удалось вернуть генератор ") + generator.quotedName
                    + QStringLiteral(" к значению ") + value,
                1);
        }
    }
    advancedGenerators_.clear();
    return report;
}
