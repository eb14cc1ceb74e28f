#include "transfer/Transfer.h"

#include "transfer/RowHelpers.h"

// The old goods type code is twice the new type plus a state bit. The state
// is marked from the old codes before they are halved.
void Transfer::acChangeGoodsTypeExecute()
{
    db::Sql& sql = objects_.sqlNewWriting;
    log_.AddLog(QStringLiteral("Установка значения состояния товара..."), 1);
    transfer::executeLines(sql,
        { QStringLiteral("UPDATE TGOODS SET "),
            QStringLiteral("FSTATE = 1  WHERE FTYPE IN(1,3,5,7)") });
    transfer::executeLines(
        sql, { QStringLiteral("UPDATE TGOODS SET "), QStringLiteral("FTYPE = FLOOR(FTYPE/2)") });
}

// Only documents of types 1 and 2 keep a settlement; the old
// non-cash mark 1 is settlement 2 in the new codes.
void Transfer::acDOCUMTITLESchangeNonCasheExecute()
{
    db::Sql& sql = objects_.sqlNewWriting;
    log_.AddLog(QStringLiteral("Установка значения типов расчета..."), 1);
    transfer::executeLines(sql,
        { QStringLiteral("UPDATE TDOCUMTITLES SET "),
            QStringLiteral("FSETTLEMENT = NULL  WHERE FTYPE NOT IN(1,2)") });
    transfer::executeLines(sql,
        { QStringLiteral("UPDATE TDOCUMTITLES SET "),
            QStringLiteral("FSETTLEMENT = 2 WHERE FSETTLEMENT = 1") });
}
