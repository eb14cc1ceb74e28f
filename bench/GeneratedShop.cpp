/*
 * Builds the SQL script of a benchmark's old database: the fixture schema, one user and one goods
 * group, then a single EXECUTE BLOCK whose WHILE loops insert the remaining rows. Two helpers
 * write the loops and fill the block's two placeholders, with goods and documents ahead of the
 * rows that refer to them. Ids run from 1 without gaps and references are computed from the row
 * number with MOD, so apart from the dates and times the counts alone decide the content.
 */
#include "bench/GeneratedShop.h"

#include "tests/support/TempDatabase.h"

#include <algorithm>
#include <cmath>

namespace {

// Rounds to the nearest whole number but never below 1: 20000 at a factor of 0.00001 is 0.2, which
// rounds to 0 and is raised to 1.
int scaledCount(int count, double factor)
{
    return std::max(1, static_cast<int>(std::lround(count * factor)));
}

// One loop of the generating block: %1 the count, the body inserts row :I.
QString loop(int count, const QString& insert)
{
    // The body goes in last, so that nothing inside it is taken for the marker of the count. A
    // count of 0 leaves the loop in the script, but its condition fails at once.
    return QStringLiteral("  I = 1;\n  WHILE (I <= %1) DO BEGIN\n%2    I = I + 1;\n  END\n")
        .arg(count)
        .arg(insert);
}

QString goodsAndDocuments(const ShopCounts& c)
{
    return loop(c.goods, QStringLiteral(R"(
    INSERT INTO TGOODS (FID, FIDPARENT, FTYPE, FGOODSNAME, FUNIT, FBARCODE, FAMOUNT, FPRICE,
                        FPRINT, FCOMMENT)
    VALUES (:I, 1, MOD(:I, 10), 'Товар № ' || :I, 1, LPAD(:I, 13, '0'), :I * 0.125,
            MOD(:I, 1000) + 0.99, 1, IIF(MOD(:I, 7) = 0, 'Комментарий', NULL));
)"))
        + loop(c.documents, QStringLiteral(R"(
    INSERT INTO TDOCUMTITLES (FID, FTYPE, FSTATE, FDATE, FTIME, FPERSON, FUSER, FSUMM,
                              FRECEIVED, FCOMMENT, FNONCASH)
    VALUES (:I, MOD(:I, 3) + 1, MOD(:I, 2), DATEADD(-MOD(:I, 1000) DAY TO CURRENT_TIMESTAMP),
            CURRENT_TIME, NULL, 1, :I * 1.5, :I * 1.5, 'Документ ' || :I, MOD(:I, 3));
)"))
        + loop(c.contents, QStringLiteral(R"(
    INSERT INTO TDOCUMCONTENT (FID, FDOCUMID, FGOODSID, FAMOUNT, FPRICE, FDISCOUNT, FSUMM,
                               FBARCODE, FSERIAL)
    VALUES (:I, MOD(:I, %1) + 1, MOD(:I, %2) + 1, 1.5, 99.99, 0, 149.99, LPAD(:I, 13, '0'), NULL);
)")
                                  .arg(std::max(1, c.documents))
                                  .arg(std::max(1, c.goods)));
}

QString storesPaymentsPersons(const ShopCounts& c)
{
    // The periods of the MOD terms mix filled and NULL values: row 3 gets the serial 'SN-3' while
    // rows 1 and 2 get none, and one payment in ten carries a slip. LPAD keeps leading zeros, so
    // payment 10042 has the card digits '0042'.
    return loop(c.stores, QStringLiteral(R"(
    INSERT INTO TSTORE (FID, FGOODSID, FAMOUNT, FPRICEIN, FAVGCOST, FDATEIN, FSERIAL, FDOCUMID)
    VALUES (:I, MOD(:I, %1) + 1, MOD(:I, 500) * 0.5, MOD(:I, 1000) + 0.1234, 12.345678,
            DATEADD(-MOD(:I, 700) DAY TO CURRENT_DATE), IIF(MOD(:I, 3) = 0, 'SN-' || :I, NULL),
            MOD(:I, %2) + 1);
)")
                                .arg(std::max(1, c.goods))
                                .arg(std::max(1, c.documents)))
        + loop(c.payments, QStringLiteral(R"(
    INSERT INTO TPAYMENTS (FID, FDOCUMID, FTYPE, FDATE, FTIME, FSUMM, FRRN, FCARDNUM, FSLIP,
                           FCOMMENT)
    VALUES (:I, MOD(:I, %1) + 1, MOD(:I, 3), DATEADD(-MOD(:I, 900) DAY TO CURRENT_DATE),
            CURRENT_TIME, :I * 2.5, 100000000000 + :I, LPAD(MOD(:I, 10000), 4, '0'),
            IIF(MOD(:I, 10) = 0, 'SLIP ' || :I, NULL), 'Оплата ' || :I);
)")
                                  .arg(std::max(1, c.documents)))
        + loop(c.persons, QStringLiteral(R"(
    INSERT INTO TPERSON (FID, FTYPE, FNAME, FFULLNAME, FINN, FKPP, FOKPO, FADDRESS, FPHONE,
                         FDISCOUNT, FCREDITLIMIT, FCOMMENT, FLOGO, FCREATED)
    VALUES (:I, MOD(:I, 2), 'Покупатель ' || :I, 'ООО «Покупатель ' || :I || '»',
            LPAD(:I, 10, '7'), '770101001', 1000000 + :I, 'г. Москва, ул. Тверская, д. ' || :I,
            '+7 495 ' || LPAD(:I, 7, '0'), MOD(:I, 20) + 0.5, :I * 100,
            IIF(MOD(:I, 5) = 0, 'Постоянный покупатель', NULL), NULL,
            DATEADD(-MOD(:I, 2000) DAY TO CURRENT_TIMESTAMP));
)"));
}

} // namespace

long ShopCounts::total() const
{
    // The 2 stands for the user and the group. Being a long and coming first, it makes each
    // addition run in long.
    return 2L + goods + documents + contents + stores + payments + persons;
}

ShopCounts ShopCounts::scaled(double factor)
{
    // The values are positional and must follow the order of the struct's fields. A factor of 0.1
    // gives 2000, 3000, 30000, 2000, 2000 and 500 rows.
    return {scaledCount(20000, factor), scaledCount(30000, factor), scaledCount(300000, factor),
            scaledCount(20000, factor), scaledCount(20000, factor), scaledCount(5000, factor)};
}

QString generatedShop(const ShopCounts& counts)
{
    // The block contains semicolons, so SET TERM makes ^ the terminator while it is read. User 1
    // and group 1 come first because the generated rows name them. Each later arg() call also
    // scans the text already put in, so the helpers must hand over loops with no percent markers
    // left.
    return QString(R"(
INSERT INTO TUSERS (FID, FTYPE, FLOGIN, FNAME, FMAINBAR, FCHILDBAR, FOTHERSET, FDISCOUNT)
VALUES (1, 0, 'ADMIN', 'Иван', '11111111111111111111', '1111111111', '1111', '10');
INSERT INTO TGOODSGROOP (FID, FIDPARENT, FGROUPNAME, FTYPE) VALUES (1, NULL, 'Все товары', 0);
SET TERM ^ ;
EXECUTE BLOCK AS
DECLARE I INTEGER;
BEGIN
%1%2END^
SET TERM ; ^
SET GENERATOR GEN_TGOODS_ID TO %3;
SET GENERATOR GEN_TDOCUMTITLES_ID TO %4;
SET GENERATOR GEN_TDOCUMCONTENT_ID TO %5;
SET GENERATOR GEN_TSTORE_ID TO %6;
SET GENERATOR GEN_TPAYMENTS_ID TO %7;
SET GENERATOR GEN_TPERSON_ID TO %8;
)")
        .arg(goodsAndDocuments(counts), storesPaymentsPersons(counts))
        .arg(counts.goods)
        .arg(counts.documents)
        .arg(counts.contents)
        .arg(counts.stores)
        .arg(counts.payments)
        .arg(counts.persons);
}

ShopCounts countsFromArguments(const QStringList& args, int goods, int documents, int contents)
{
    // Index 0 is the program's name, so the counts start at 1. An argument that is not a number
    // becomes 0, not the fallback.
    const auto argument = [&](int index, int fallback) {
        return args.size() > index ? args[index].toInt() : fallback;
    };
    ShopCounts counts;
    counts.goods = argument(1, goods);
    counts.documents = argument(2, documents);
    counts.contents = argument(3, contents);
    return counts;
}

QString oldShopScript(const ShopCounts& counts)
{
    return testsupport::fixtureScript(QStringLiteral("schema_2_0_6.sql")) + generatedShop(counts);
}
