#include "transfer/Transfer.h"

#include "transfer/Identifier.h"
#include "transfer/StatementSteps.h"

#include <QStringList>

namespace {

// LIKE takes "_" as any one character, so "GENX..." names match as well.
QStringList oldGeneratorNames(db::Query& qry)
{
    transfer::openWholeResult(qry,
        QStringLiteral("SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS  "
                       "WHERE RDB$GENERATOR_NAME LIKE 'GEN_%'"));
    const int count = qry.RecordCount();
    QStringList names;
    names.reserve(count);
    for (int row = 0; row < count; ++row) {
        names.append(qry.FieldByName(QStringLiteral("RDB$GENERATOR_NAME")).AsString());
        qry.Next();
    }
    return names;
}

} // namespace

// The names keep the blanks of their fixed-width column: the server ignores
// them before the comma. The new generator is advanced by the old value, not
// set to it; GEN_ID acts at once and outside the transaction.
void Transfer::SetGenerators()
{
    db::Query& qry = objects_.qryOldReading;
    db::Sql& sql = objects_.sqlNewWriting;

    log_.AddLog(QStringLiteral("Установка значений генераторов "), 0);
    const QStringList names = oldGeneratorNames(qry);
    for (const QString& name : names) {
        log_.AddLog(QStringLiteral("Установка ") + name, 1);
        transfer::requireRegularIdentifier(name,
            QStringLiteral("Имя генератора \"%1\" не является допустимым идентификатором")
                .arg(transfer::withoutTrailingBlanks(name)));
        transfer::openWholeResult(qry,
            QStringLiteral("SELECT GEN_ID(") + name + QStringLiteral(", 0)  FROM RDB$DATABASE"));
        sql.SQL().Clear();
        const QString oldValue = qry.FieldByName(QStringLiteral("GEN_ID")).AsString();
        sql.SQL().Add(QStringLiteral("SELECT GEN_ID(") + name + QStringLiteral(", ") + oldValue
            + QStringLiteral(")  FROM RDB$DATABASE"));
        sql.ExecQuery();
        sql.Close();
    }
    log_.AddLog(QStringLiteral("ОК"), 1);
}
