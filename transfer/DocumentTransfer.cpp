#include "transfer/Transfer.h"

#include "transfer/DocumentState.h"
#include "transfer/RowHelpers.h"
#include "transfer/RowLookup.h"

void Transfer::acTDOCUMTITLESExecute()
{
    db::Query& qry = objects_.qryOldReading;
    db::Sql& sql = objects_.sqlNewWriting;
    transfer::RowLookup row { qry, sql };

    log_.AddLog(QStringLiteral("Перенос таблицы TDOCUMTITLES:"), 0);
    transfer::openWholeResult(qry, QStringLiteral("SELECT * FROM TDOCUMTITLES"));

    transfer::forEachInsertedRow(qry, sql, log_, insertBatching_, steps_, [&](transfer::RowInserter& rows) {
        rows.logRow(QStringLiteral("Перенос документа ") + row.field("FID").AsString(), 1);
        row.setLines({ QStringLiteral("INSERT INTO TDOCUMTITLES "),
            QStringLiteral("(FID, FTYPE,   FSTATE,    FDATE,    FTIME,    FPERSON,    "
                           "FUSER,    FSUMM,    FRECEIVED,    FCOMMENT,   FSETTLEMENT)"),
            QStringLiteral("VALUES ( :VIN_ID, :VIN_TYPE,   :VIN_STATE,    :VIN_DATE,    "
                           ":VIN_TIME, :VIN_PERSON,  :VIN_USER,    :VIN_SUMM,    "
                           ":VIN_RECEIVED,    :VIN_COMMENT,   :VIN_SETTLEMENT)") });
        row.param("VIN_ID").setAsInteger(row.field("FID").AsInteger());
        row.param("VIN_TYPE").setAsVariant(row.field("FTYPE").AsVariant());
        setDocumentState(row);
        row.param("VIN_DATE").setAsVariant(row.field("FDATE").AsVariant());
        row.param("VIN_TIME").setAsVariant(row.field("FTIME").AsVariant());
        row.param("VIN_PERSON").setAsVariant(row.field("FPERSON").AsVariant());
        row.param("VIN_USER").setAsVariant(row.field("FUSER").AsVariant());
        row.param("VIN_SUMM").setAsVariant(row.field("FSUMM").AsVariant());
        row.param("VIN_RECEIVED").setAsVariant(row.field("FRECEIVED").AsVariant());
        row.param("VIN_COMMENT").setAsVariant(row.field("FCOMMENT").AsVariant());
        row.param("VIN_SETTLEMENT").setAsVariant(row.field("FNONCASH").AsVariant());
        rows.insert();
    });
    log_.AddLog(transfer::ok, 1);
}

// An old document left in state 0 (or NULL) is taken as finished.
void Transfer::setDocumentState(transfer::RowLookup& row)
{
    const db::Field state = row.field("FSTATE");
    db::Param param = row.param("VIN_STATE");
    const bool old = transfer::isOldDocument(row.field("FDATE").AsDateTime(), today_());
    if (old && state.AsInteger() == 0)
        param.setAsInteger(1);
    else
        param.setAsVariant(state.AsVariant());
}
