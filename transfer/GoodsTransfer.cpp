#include "transfer/Transfer.h"

#include "transfer/StatementSteps.h"

namespace {

void insertGroup(const db::Query& qry, db::Sql& sql)
{
    const auto field = [&qry](const char* name) { return qry.FieldByName(QLatin1String(name)); };
    const auto param = [&sql](const char* name) { return sql.ParamByName(QLatin1String(name)); };
    sql.SQL().Clear();
    sql.SQL().Add(QStringLiteral("INSERT INTO TGOODSGROOP "));
    sql.SQL().Add(QStringLiteral("(FID, FIDPARENT, FGROUPNAME, FSTATE)"));
    sql.SQL().Add(QStringLiteral("VALUES (:VIN_ID, :VIN_IDPARENT, :VIN_GROUPNAME, :VIN_STATE)"));
    param("VIN_ID").setAsInteger(field("FID").AsInteger());
    param("VIN_IDPARENT").setAsVariant(field("FIDPARENT").AsVariant());
    param("VIN_GROUPNAME").setAsString(field("FGROUPNAME").AsString());
    param("VIN_STATE").setAsString(field("FTYPE").AsString());
    sql.ExecQuery();
}

void insertGood(const db::Query& qry, db::Sql& sql)
{
    const auto field = [&qry](const char* name) { return qry.FieldByName(QLatin1String(name)); };
    const auto param = [&sql](const char* name) { return sql.ParamByName(QLatin1String(name)); };
    sql.SQL().Clear();
    sql.SQL().Add(QStringLiteral("INSERT INTO TGOODS "));
    sql.SQL().Add(QStringLiteral("(FID, FIDPARENT, FTYPE, FGOODSNAME, FUNIT, FBARCODE, FWARRANTY, "
                                 "FAMOUNT, FPRICE, FPRINT,  FCOMMENT, FPACKID)"));
    sql.SQL().Add(QStringLiteral("VALUES (:VIN_ID, :VIN_IDPARENT, :VIN_TYPE, :VIN_GOODSNAME,  "
                                 ":VIN_UNIT, :VIN_BARCODE, :VIN_WARRANTY, :VIN_AMOUNT, "
                                 ":VIN_PRICE, :VIN_PRINT, :VIN_COMMENT, :VIN_PACKID)"));
    param("VIN_ID").setAsInteger(field("FID").AsInteger());
    param("VIN_IDPARENT").setAsString(field("FIDPARENT").AsString());
    param("VIN_TYPE").setAsString(field("FTYPE").AsString());
    param("VIN_GOODSNAME").setAsString(field("FGOODSNAME").AsString());
    param("VIN_UNIT").setAsString(field("FUNIT").AsString());
    param("VIN_BARCODE").setAsString(field("FBARCODE").AsString());
    param("VIN_WARRANTY").setAsString(field("FWARRANTY").AsString());
    param("VIN_AMOUNT").setAsVariant(field("FAMOUNT").AsVariant());
    param("VIN_PRICE").setAsVariant(field("FPRICE").AsVariant());
    param("VIN_PRINT").setAsString(field("FPRINT").AsString());
    param("VIN_COMMENT").setAsString(field("FCOMMENT").AsString());
    param("VIN_PACKID").setAsString(field("FPACKID").AsString());
    sql.ExecQuery();
}

} // namespace

// The parent key is dropped while the groups go in, since the old table may
// list a child before its parent; the server checks the whole tree once the
// key is re-created.
void Transfer::acTGOODSGROOPExecute()
{
    db::Query& qry = objects_.qryOldReading;
    db::Sql& sql = objects_.sqlNewWriting;

    log_.AddLog(QStringLiteral("Перенос таблицы TGOODSGROOP:"), 0);
    transfer::openWholeResult(qry, QStringLiteral("SELECT * FROM TGOODSGROOP"));
    log_.AddLog(QStringLiteral("Отключение проверки"), 0);
    transfer::executeLines(
        sql, { QStringLiteral("ALTER TABLE TGOODSGROOP DROP CONSTRAINT FK_TGOODSGROOP_1;") });

    const int rowCount = qry.RecordCount();
    for (int row = 0; row < rowCount; ++row) {
        log_.AddLog(
            QStringLiteral("Перенос группы ") + qry.FieldByName(QStringLiteral("FID")).AsString(),
            1);
        insertGroup(qry, sql);
        qry.Next();
    }

    log_.AddLog(QStringLiteral("Включение проверки"), 0);
    transfer::executeLines(sql,
        { QStringLiteral("ALTER TABLE TGOODSGROOP ADD CONSTRAINT "
                         "FK_TGOODSGROOP_1 FOREIGN KEY (FIDPARENT) "
                         "REFERENCES TGOODSGROOP (FID);") });
    log_.AddLog(QStringLiteral("ОК"), 1);
}

void Transfer::acTGOODSExecute()
{
    db::Query& qry = objects_.qryOldReading;

    log_.AddLog(QStringLiteral("Перенос таблицы TGOODS:"), 0);
    transfer::openWholeResult(qry, QStringLiteral("SELECT * FROM TGOODS"));

    const int rowCount = qry.RecordCount();
    for (int row = 0; row < rowCount; ++row) {
        log_.AddLog(
            QStringLiteral("Перенос товара ") + qry.FieldByName(QStringLiteral("FID")).AsString(),
            1);
        insertGood(qry, objects_.sqlNewWriting);
        qry.Next();
    }
    log_.AddLog(QStringLiteral("ОК"), 1);
}
