#include "transfer/Transfer.h"

#include "transfer/DocumentState.h"
#include "transfer/StatementSteps.h"

void Transfer::acTDOCUMTITLESExecute()
{
    db::Query& qry = objects_.qryOldReading;
    db::Sql& sql = objects_.sqlNewWriting;
    const auto field = [&qry](const char* name) { return qry.FieldByName(QLatin1String(name)); };
    const auto param = [&sql](const char* name) { return sql.ParamByName(QLatin1String(name)); };

    log_.AddLog(QStringLiteral("Перенос таблицы TDOCUMTITLES:"), 0);
    transfer::openWholeResult(qry, QStringLiteral("SELECT * FROM TDOCUMTITLES"));

    const int rowCount = qry.RecordCount();
    for (int row = 0; row < rowCount; ++row) {
        log_.AddLog(QStringLiteral("Перенос документа ") + field("FID").AsString(), 1);
        sql.SQL().Clear();
        sql.SQL().Add(QStringLiteral("INSERT INTO TDOCUMTITLES "));
        sql.SQL().Add(QStringLiteral("(FID, FTYPE,   FSTATE,    FDATE,    FTIME,    FPERSON,    "
                                     "FUSER,    FSUMM,    FRECEIVED,    FCOMMENT,   FSETTLEMENT)"));
        sql.SQL().Add(QStringLiteral("VALUES ( :VIN_ID, :VIN_TYPE,   :VIN_STATE,    :VIN_DATE,    "
                                     ":VIN_TIME, :VIN_PERSON,  :VIN_USER,    :VIN_SUMM,    "
                                     ":VIN_RECEIVED,    :VIN_COMMENT,   :VIN_SETTLEMENT)"));
        param("VIN_ID").setAsInteger(field("FID").AsInteger());
        param("VIN_TYPE").setAsVariant(field("FTYPE").AsVariant());
        setDocumentState(qry, sql);
        param("VIN_DATE").setAsVariant(field("FDATE").AsVariant());
        param("VIN_TIME").setAsVariant(field("FTIME").AsVariant());
        param("VIN_PERSON").setAsVariant(field("FPERSON").AsVariant());
        param("VIN_USER").setAsVariant(field("FUSER").AsVariant());
        param("VIN_SUMM").setAsVariant(field("FSUMM").AsVariant());
        param("VIN_RECEIVED").setAsVariant(field("FRECEIVED").AsVariant());
        param("VIN_COMMENT").setAsVariant(field("FCOMMENT").AsVariant());
        param("VIN_SETTLEMENT").setAsVariant(field("FNONCASH").AsVariant());
        sql.ExecQuery();
        qry.Next();
    }
    log_.AddLog(QStringLiteral("ОК"), 1);
}

// An old document left in state 0 (or NULL) is taken as finished.
void Transfer::setDocumentState(db::Query& qry, db::Sql& sql)
{
    const db::Field state = qry.FieldByName(QStringLiteral("FSTATE"));
    db::Param param = sql.ParamByName(QStringLiteral("VIN_STATE"));
    const bool old
        = transfer::isOldDocument(qry.FieldByName(QStringLiteral("FDATE")).AsDateTime(), today_());
    if (old && state.AsInteger() == 0)
        param.setAsInteger(1);
    else
        param.setAsVariant(state.AsVariant());
}
