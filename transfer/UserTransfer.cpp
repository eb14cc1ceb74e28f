#include "transfer/Transfer.h"

#include "transfer/Identifier.h"
#include "transfer/RowHelpers.h"
#include "transfer/UserSettings.h"

#include <array>

void EditUserConfig(
    db::Sql& sqlNewWriting, std::int32_t userId, const QString& name, const QString& value)
{
    transfer::setLines(sqlNewWriting,
        { QStringLiteral("execute procedure PUSERSCONFIG_EDITCONFIG"),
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
    transfer::openWholeResult(qry, QStringLiteral("SELECT * FROM TUSERS"));

    transfer::forEachRow(qry, steps_, [&] { moveUser(qry, objects_.sqlNewWriting); });
}

namespace {

void insertUser(const db::Query& qry, db::Sql& sql)
{
    const transfer::RowCopy row { qry, sql };
    transfer::setLines(sql,
        { QStringLiteral("INSERT INTO TUSERS "),
            QStringLiteral("(FID, FTYPE, FLOGIN, FNAME, FLASTNAME, FPATRONIMIC)"),
            QStringLiteral("VALUES (:VUSERID, :VIN_TYPE, :VIN_LOGIN, :VIN_NAME, "),
            QStringLiteral(" :VIN_LASTNAME, :VIN_PATRONIMIC)") });
    row.param("VUSERID").setAsInteger(row.field("FID").AsInteger());
    row.param("VIN_TYPE").setAsInteger(row.field("FTYPE").AsInteger());
    row.param("VIN_LOGIN").setAsString(row.field("FLOGIN").AsString());
    row.param("VIN_NAME").setAsString(row.field("FNAME").AsString());
    row.param("VIN_LASTNAME").setAsString(row.field("FLASTNAME").AsString());
    row.param("VIN_PATRONIMIC").setAsString(row.field("FPATRONIMIC").AsString());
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
    transfer::executeLines(
        sql, { QStringLiteral("GRANT RUSER TO ") + transfer::delimitedIdentifier(login) });
}

// A flag text shorter than its layout gives no setting for the positions
// past its end: the new application's default applies there, and no
// character is made up for them.
void writeSettings(const db::Query& qry, db::Sql& sql)
{
    const std::int32_t userId = qry.FieldByName(QStringLiteral("FID")).AsInteger();
    std::array<QString, transfer::flagColumnNames.size()> flags;
    for (std::size_t i = 0; i < flags.size(); ++i)
        flags[i] = qry.FieldByName(QLatin1String(transfer::flagColumnNames[i])).AsString();

    for (const transfer::FlagSetting& setting : transfer::flagSettings) {
        const QString& text = flags[setting.column];
        if (setting.position <= text.size())
            EditUserConfig(
                sql, userId, QLatin1String(setting.name), text.mid(setting.position - 1, 1));
    }
    EditUserConfig(sql, userId, QStringLiteral("edDiscount"),
        qry.FieldByName(QStringLiteral("FDISCOUNT")).AsString());
}

} // namespace

void Transfer::moveUser(db::Query& qry, db::Sql& sql)
{
    const QString login = qry.FieldByName(QStringLiteral("FLOGIN")).AsString();
    log_.AddLog(QStringLiteral("Перенос пользователя ") + login, 1);
    insertUser(qry, sql);
    grantRole(login, sql);
    log_.AddLog(QStringLiteral("Привязка пользователя к роли"), 1);
    log_.AddLog(QStringLiteral("Установка параметров пользователя"), 1);
    writeSettings(qry, sql);
}
