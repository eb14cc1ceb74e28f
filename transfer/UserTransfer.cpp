/*
 * Copies the users of the old database into the new one, row by row. Execute reaches
 * acTUSERSmoveExecute by its action name; that opens the old rows and hands each to moveUser,
 * which inserts the user, grants the role and writes the settings. One statement object,
 * sqlNewWriting, serves all three, its text replaced each time, so nothing set on it earlier may
 * be relied on later.
 */
#include "transfer/Transfer.h"

#include "transfer/Identifier.h"
#include "transfer/RowHelpers.h"
#include "transfer/CopyDescription.h"

#include <array>

// Sets the statement's text anew on each call, so whatever sql held before is lost. Name and value
// travel as parameters and need no quoting.
void EditUserConfig(
    db::Sql& sqlNewWriting, std::int32_t userId, const QString& name, const QString& value)
{
    transfer::setLines(sqlNewWriting,
        { QStringLiteral("execute procedure ") + QLatin1String(transfer::settingsProcedure),
            QStringLiteral("(:VIN_USERID,:VIN_NAME, :VIN_VALUE)") });
    sqlNewWriting.ParamByName(QStringLiteral("VIN_USERID")).setAsInteger(userId);
    sqlNewWriting.ParamByName(QStringLiteral("VIN_NAME")).setAsString(name);
    sqlNewWriting.ParamByName(QStringLiteral("VIN_VALUE")).setAsString(value);
    sqlNewWriting.ExecQuery();
    sqlNewWriting.Close();
}

void Transfer::acTUSERSmoveExecute()
{
    db::Query& qry = objects_.qryOldReading;
    // The result is read whole before the first row is written, which lets the next steps' rows be
    // read ahead meanwhile.
    openStepResult(transfer::readingSelect(transfer::stepOfKind(transfer::StepKind::Users)));

    transfer::forEachRow(qry, steps_, [&] { moveUser(qry, objects_.sqlNewWriting); });
}

namespace {

// Each user's INSERT is set anew and looked up by name, row after row.
void insertUser(const db::Query& qry, db::Sql& sql)
{
    const transfer::CopyStep& step = transfer::stepOfKind(transfer::StepKind::Users);
    transfer::setLines(sql, step.insertLines);
    const auto field = [&](const char* name) { return qry.FieldByName(QLatin1String(name)); };
    const auto noDay = [] { return QDate(); };
    for (const transfer::ColumnCopy& column : step.columns) {
        const db::Param param = sql.ParamByName(QLatin1String(column.param));
        transfer::setSent(param, transfer::sentValue(column, field, noDay), column.mode);
    }
    sql.ExecQuery();
}

// The login becomes part of the GRANT's text, where a parameter cannot stand:
// only a regular identifier is taken, and it goes in delimited, since
// logins such as ADMIN are keywords to the server.
void grantRole(const QString& login, db::Sql& sql)
{
    transfer::requireRegularIdentifier(login,
        QStringLiteral("Логин пользователя \"%1\" не является допустимым идентификатором")
            .arg(transfer::withoutTrailingBlanks(login)));
    transfer::executeLines(sql,
        { QStringLiteral("GRANT ") + QLatin1String(transfer::grantedRole) + QStringLiteral(" TO ")
            + transfer::delimitedIdentifier(login) });
}

void writeSettings(const db::Query& qry, db::Sql& sql)
{
    const std::int32_t userId = qry.FieldByName(QStringLiteral("FID")).AsInteger();
    const auto field = [&](const char* name) { return qry.FieldByName(QLatin1String(name)); };
    for (const auto& [name, value] : transfer::userSettings(field))
        EditUserConfig(sql, userId, name, value);
}

} // namespace

// The line with the login is logged first, so a failure further down follows the name of its user.
// When grantRole refuses a login, its row is already inserted; undoing that is left to the run's
// rollback.
void Transfer::moveUser(db::Query& qry, db::Sql& sql)
{
    const transfer::CopyStep& step = transfer::stepOfKind(transfer::StepKind::Users);
    const QString login = qry.FieldByName(QLatin1String(step.rowLineColumn)).AsString();
    log_.AddLog(QString::fromUtf8(step.rowLinePrefix) + login, 1);
    insertUser(qry, sql);
    grantRole(login, sql);
    // Logged once the grant has gone through, whereas the next line announces work still to come.
    log_.AddLog(QStringLiteral("Привязка пользователя к роли"), 1);
    log_.AddLog(QStringLiteral("Установка параметров пользователя"), 1);
    writeSettings(qry, sql);
}
