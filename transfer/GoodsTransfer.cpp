#include "transfer/Transfer.h"

#include "transfer/RowHelpers.h"
#include "transfer/RowLookup.h"

namespace {

void insertGroup(transfer::RowLookup& row, transfer::RowInserter& rows)
{
    row.setLines({ QStringLiteral("INSERT INTO TGOODSGROOP "),
        QStringLiteral("(FID, FIDPARENT, FGROUPNAME, FSTATE)"),
        QStringLiteral("VALUES (:VIN_ID, :VIN_IDPARENT, :VIN_GROUPNAME, :VIN_STATE)") });
    row.param("VIN_ID").setAsInteger(row.field("FID").AsInteger());
    row.param("VIN_IDPARENT").setAsVariant(row.field("FIDPARENT").AsVariant());
    row.param("VIN_GROUPNAME").setAsString(row.field("FGROUPNAME").AsString());
    row.param("VIN_STATE").setAsString(row.field("FTYPE").AsString());
    rows.insert();
}

void insertGood(transfer::RowLookup& row, transfer::RowInserter& rows)
{
    row.setLines({ QStringLiteral("INSERT INTO TGOODS "),
        QStringLiteral("(FID, FIDPARENT, FTYPE, FGOODSNAME, FUNIT, FBARCODE, FWARRANTY, "
                       "FAMOUNT, FPRICE, FPRINT,  FCOMMENT, FPACKID)"),
        QStringLiteral("VALUES (:VIN_ID, :VIN_IDPARENT, :VIN_TYPE, :VIN_GOODSNAME,  "
                       ":VIN_UNIT, :VIN_BARCODE, :VIN_WARRANTY, :VIN_AMOUNT, "
                       ":VIN_PRICE, :VIN_PRINT, :VIN_COMMENT, :VIN_PACKID)") });
    row.param("VIN_ID").setAsInteger(row.field("FID").AsInteger());
    row.param("VIN_IDPARENT").setAsString(row.field("FIDPARENT").AsString());
    row.param("VIN_TYPE").setAsString(row.field("FTYPE").AsString());
    row.param("VIN_GOODSNAME").setAsString(row.field("FGOODSNAME").AsString());
    row.param("VIN_UNIT").setAsString(row.field("FUNIT").AsString());
    row.param("VIN_BARCODE").setAsString(row.field("FBARCODE").AsString());
    row.param("VIN_WARRANTY").setAsString(row.field("FWARRANTY").AsString());
    row.param("VIN_AMOUNT").setAsVariant(row.field("FAMOUNT").AsVariant());
    row.param("VIN_PRICE").setAsVariant(row.field("FPRICE").AsVariant());
    row.param("VIN_PRINT").setAsString(row.field("FPRINT").AsString());
    row.param("VIN_COMMENT").setAsString(row.field("FCOMMENT").AsString());
    row.param("VIN_PACKID").setAsString(row.field("FPACKID").AsString());
    rows.insert();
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

    transfer::RowLookup row { qry, sql };
    transfer::forEachInsertedRow(qry, sql, log_, insertBatching_, steps_, [&](transfer::RowInserter& rows) {
        rows.logRow(QStringLiteral("Перенос группы ") + row.field("FID").AsString(), 1);
        insertGroup(row, rows);
    });

    log_.AddLog(QStringLiteral("Включение проверки"), 0);
    transfer::executeLines(sql,
        { QStringLiteral("ALTER TABLE TGOODSGROOP ADD CONSTRAINT "
                         "FK_TGOODSGROOP_1 FOREIGN KEY (FIDPARENT) "
                         "REFERENCES TGOODSGROOP (FID);") });
    log_.AddLog(transfer::ok, 1);
}

void Transfer::acTGOODSExecute()
{
    db::Query& qry = objects_.qryOldReading;
    db::Sql& sql = objects_.sqlNewWriting;

    log_.AddLog(QStringLiteral("Перенос таблицы TGOODS:"), 0);
    transfer::openWholeResult(qry, QStringLiteral("SELECT * FROM TGOODS"));

    transfer::RowLookup row { qry, sql };
    transfer::forEachInsertedRow(qry, sql, log_, insertBatching_, steps_, [&](transfer::RowInserter& rows) {
        rows.logRow(QStringLiteral("Перенос товара ") + row.field("FID").AsString(), 1);
        insertGood(row, rows);
    });
    log_.AddLog(transfer::ok, 1);
}
