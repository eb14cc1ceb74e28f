#include "bench/GeneratedShop.h"

QString generatedShop(int goods, int documents, int contents)
{
    return QString(R"(
INSERT INTO TUSERS (FID, FTYPE, FLOGIN, FNAME, FMAINBAR, FCHILDBAR, FOTHERSET, FDISCOUNT)
VALUES (1, 0, 'ADMIN', 'Иван', '11111111111111111111', '1111111111', '1111', '10');
INSERT INTO TGOODSGROOP (FID, FIDPARENT, FGROUPNAME, FTYPE) VALUES (1, NULL, 'Все товары', 0);
SET TERM ^ ;
EXECUTE BLOCK AS
DECLARE I INTEGER = 1;
BEGIN
  WHILE (I <= %1) DO BEGIN
    INSERT INTO TGOODS (FID, FIDPARENT, FTYPE, FGOODSNAME, FUNIT, FBARCODE, FAMOUNT, FPRICE,
                        FPRINT, FCOMMENT)
    VALUES (:I, 1, MOD(:I, 10), 'Товар № ' || :I, 1, LPAD(:I, 13, '0'), :I * 0.125,
            MOD(:I, 1000) + 0.99, 1, IIF(MOD(:I, 7) = 0, 'Комментарий', NULL));
    I = I + 1;
  END
  I = 1;
  WHILE (I <= %2) DO BEGIN
    INSERT INTO TDOCUMTITLES (FID, FTYPE, FSTATE, FDATE, FTIME, FPERSON, FUSER, FSUMM,
                              FRECEIVED, FCOMMENT, FNONCASH)
    VALUES (:I, MOD(:I, 3) + 1, MOD(:I, 2), DATEADD(-MOD(:I, 1000) DAY TO CURRENT_TIMESTAMP),
            CURRENT_TIME, NULL, 1, :I * 1.5, :I * 1.5, 'Документ ' || :I, MOD(:I, 3));
    I = I + 1;
  END
  I = 1;
  WHILE (I <= %3) DO BEGIN
    INSERT INTO TDOCUMCONTENT (FID, FDOCUMID, FGOODSID, FAMOUNT, FPRICE, FDISCOUNT, FSUMM,
                               FBARCODE, FSERIAL)
    VALUES (:I, MOD(:I, %2) + 1, MOD(:I, %1) + 1, 1.5, 99.99, 0, 149.99, LPAD(:I, 13, '0'), NULL);
    I = I + 1;
  END
END^
SET TERM ; ^
SET GENERATOR GEN_TGOODS_ID TO %1;
SET GENERATOR GEN_TDOCUMTITLES_ID TO %2;
SET GENERATOR GEN_TDOCUMCONTENT_ID TO %3;
)")
        .arg(goods)
        .arg(documents)
        .arg(contents);
}
