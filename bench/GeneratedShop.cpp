/*
 * Writes the SQL script that fills an old-schema database with made-up rows. generatedTables
 * describes each table as column and expression pairs, generatingBlockStart opens an EXECUTE BLOCK
 * that declares the variables those expressions name, and generatingLoop adds one insert loop per
 * table. generatedShop joins the pieces in that order, closes the block and sets the generators.
 * Row numbers serve as FID values, which is what lets one table's expressions point at rows of
 * another.
 */
#include "bench/GeneratedShop.h"

#include "tests/support/TempDatabase.h"

#include <algorithm>
#include <cmath>

namespace {

// The floor of 1 catches factors that are tiny, zero or negative: 5000 times 0.00005 is 0.25,
// which rounds to 0 and becomes 1.
int scaledCount(int count, double factor)
{
    return std::max(1, static_cast<int>(std::lround(count * factor)));
}

// The row a modulus of the row's number points at, among count rows.
QString oneOf(int count)
{
    // The result runs from 1 to count, matching the FID values: with count 3, rows 1, 2, 3 and 4
    // point at 2, 3, 1 and 2. The floor of 1 keeps the divisor from being zero when the other
    // table is empty.
    return QStringLiteral("MOD(:I, %1) + 1").arg(std::max(1, count));
}

} // namespace

long ShopCounts::total() const
{
    // The 2 stands for the user and the group; being a long, it makes the whole sum run in long.
    return 2L + goods + documents + contents + stores + payments + persons;
}

ShopCounts ShopCounts::scaled(double factor)
{
    // The values are matched to the fields by position, so their order must follow the struct's. A
    // factor of 0.1 gives 2000, 3000, 30000, 2000, 2000 and 500.
    return { scaledCount(20000, factor), scaledCount(30000, factor), scaledCount(300000, factor),
        scaledCount(20000, factor), scaledCount(20000, factor), scaledCount(5000, factor) };
}

std::vector<GeneratedTable> generatedTables(const ShopCounts& c)
{
    // Each expression is pasted unchanged into the VALUES list, so text needs its own SQL quotes.
    // Goods row 7, for example, gets type 7, amount 0.875, price 7.99 and a comment, since MOD(7,
    // 7) is 0.
    return {
        { "TUSERS", 1,
            { { "FID", "1" }, { "FTYPE", "0" }, { "FLOGIN", "'ADMIN'" }, { "FNAME", "'Иван'" },
                { "FMAINBAR", "'11111111111111111111'" }, { "FCHILDBAR", "'1111111111'" },
                { "FOTHERSET", "'1111'" }, { "FDISCOUNT", "'10'" } } },
        { "TGOODSGROOP", 1,
            { { "FID", "1" }, { "FIDPARENT", "NULL" }, { "FGROUPNAME", "'Все товары'" },
                { "FTYPE", "0" } } },
        { "TGOODS", c.goods,
            { { "FID", ":I" }, { "FIDPARENT", "1" }, { "FTYPE", "MOD(:I, 10)" },
                { "FGOODSNAME", "'Товар № ' || :I" }, { "FUNIT", "1" },
                { "FBARCODE", "LPAD(:I, 13, '0')" }, { "FAMOUNT", ":I * 0.125" },
                { "FPRICE", "MOD(:I, 1000) + 0.99" }, { "FPRINT", "1" },
                { "FCOMMENT", "IIF(MOD(:I, 7) = 0, 'Комментарий', NULL)" } } },
        { "TDOCUMTITLES", c.documents,
            { { "FID", ":I" }, { "FTYPE", "MOD(:I, 3) + 1" }, { "FSTATE", "MOD(:I, 2)" },
                { "FDATE", "DATEADD(-MOD(:I, 1000) DAY TO :NOW)" }, { "FTIME", ":NOWTIME" },
                { "FPERSON", "NULL" }, { "FUSER", "1" }, { "FSUMM", ":I * 1.5" },
                { "FRECEIVED", ":I * 1.5" }, { "FCOMMENT", "'Документ ' || :I" },
                { "FNONCASH", "MOD(:I, 3)" } } },
        { "TDOCUMCONTENT", c.contents,
            { { "FID", ":I" }, { "FDOCUMID", oneOf(c.documents) }, { "FGOODSID", oneOf(c.goods) },
                { "FAMOUNT", "1.5" }, { "FPRICE", "99.99" }, { "FDISCOUNT", "0" },
                { "FSUMM", "149.99" }, { "FBARCODE", "LPAD(:I, 13, '0')" },
                { "FSERIAL", "NULL" } } },
        { "TSTORE", c.stores,
            { { "FID", ":I" }, { "FGOODSID", oneOf(c.goods) }, { "FAMOUNT", "MOD(:I, 500) * 0.5" },
                { "FPRICEIN", "MOD(:I, 1000) + 0.1234" }, { "FAVGCOST", "12.345678" },
                { "FDATEIN", "DATEADD(-MOD(:I, 700) DAY TO :TODAY)" },
                { "FSERIAL", "IIF(MOD(:I, 3) = 0, 'SN-' || :I, NULL)" },
                { "FDOCUMID", oneOf(c.documents) } } },
        { "TPAYMENTS", c.payments,
            { { "FID", ":I" }, { "FDOCUMID", oneOf(c.documents) }, { "FTYPE", "MOD(:I, 3)" },
                { "FDATE", "DATEADD(-MOD(:I, 900) DAY TO :TODAY)" }, { "FTIME", ":NOWTIME" },
                { "FSUMM", ":I * 2.5" }, { "FRRN", "100000000000 + :I" },
                { "FCARDNUM", "LPAD(MOD(:I, 10000), 4, '0')" },
                { "FSLIP", "IIF(MOD(:I, 10) = 0, 'SLIP ' || :I, NULL)" },
                { "FCOMMENT", "'Оплата ' || :I" } } },
        { "TPERSON", c.persons,
            { { "FID", ":I" }, { "FTYPE", "MOD(:I, 2)" }, { "FNAME", "'Покупатель ' || :I" },
                { "FFULLNAME", "'ООО «Покупатель ' || :I || '»'" }, { "FINN", "LPAD(:I, 10, '7')" },
                { "FKPP", "'770101001'" }, { "FOKPO", "1000000 + :I" },
                { "FADDRESS", "'г. Москва, ул. Тверская, д. ' || :I" },
                { "FPHONE", "'+7 495 ' || LPAD(:I, 7, '0')" }, { "FDISCOUNT", "MOD(:I, 20) + 0.5" },
                { "FCREDITLIMIT", ":I * 100" },
                { "FCOMMENT", "IIF(MOD(:I, 5) = 0, 'Постоянный покупатель', NULL)" },
                { "FLOGO", "NULL" }, { "FCREATED", "DATEADD(-MOD(:I, 2000) DAY TO :NOW)" } } },
    };
}

QString generatingBlockStart(const QDateTime& moment, const QStringList& declarations)
{
    QString now = QStringLiteral("CURRENT_TIMESTAMP");
    QString time = QStringLiteral("CURRENT_TIME");
    // A default-constructed moment is invalid and leaves the server's clock in place; a valid one
    // becomes a literal, so the dates come out the same whenever the script runs.
    if (moment.isValid()) {
        now = QStringLiteral("CAST('%1' AS TIMESTAMP)")
                  .arg(moment.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")));
        time
            = QStringLiteral("CAST('%1' AS TIME)").arg(moment.toString(QStringLiteral("hh:mm:ss")));
    }
    // TODAY is derived from NOW, so both name the same day. The further declarations must stand
    // before BEGIN. The block is left open here: the caller adds the loops and the closing END.
    return QStringLiteral("EXECUTE BLOCK AS\n"
                          "DECLARE I INTEGER;\n"
                          "DECLARE NOW TIMESTAMP;\n"
                          "DECLARE TODAY DATE;\n"
                          "DECLARE NOWTIME TIME;\n"
                          "%3"
                          "BEGIN\n"
                          "  NOW = %1;\n"
                          "  TODAY = CAST(NOW AS DATE);\n"
                          "  NOWTIME = %2;\n")
        .arg(now, time, declarations.isEmpty() ? QString() : declarations.join('\n') + '\n');
}

QString generatingLoop(
    const QString& table, int count, const std::vector<std::pair<QString, QString>>& columns)
{
    QStringList names;
    QStringList values;
    for (const auto& [name, value] : columns) {
        names << name;
        values << value;
    }
    return QStringLiteral("  I = 1;\n  WHILE (I <= %1) DO BEGIN\n"
                          "    INSERT INTO %2 (%3)\n    VALUES (%4);\n"
                          "    I = I + 1;\n  END\n")
        .arg(count)
        .arg(table, names.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
}

QString generatedShop(const ShopCounts& counts, const QDateTime& moment)
{
    QString block = generatingBlockStart(moment);
    for (const GeneratedTable& table : generatedTables(counts))
        block += generatingLoop(table.name, table.count, table.columns);
    // The block holds semicolons, so the script switches its terminator to ^ around it. The arg
    // calls run one after another, so the block must not contain a percent sign followed by a
    // digit, which a later call would replace. Each generator is set to the highest FID made:
    // after 20000 goods the next step of 1 gives 20001.
    return QString(R"(
SET TERM ^ ;
%1END^
SET TERM ; ^
SET GENERATOR GEN_TGOODS_ID TO %2;
SET GENERATOR GEN_TDOCUMTITLES_ID TO %3;
SET GENERATOR GEN_TDOCUMCONTENT_ID TO %4;
SET GENERATOR GEN_TSTORE_ID TO %5;
SET GENERATOR GEN_TPAYMENTS_ID TO %6;
SET GENERATOR GEN_TPERSON_ID TO %7;
)")
        .arg(block)
        .arg(counts.goods)
        .arg(counts.documents)
        .arg(counts.contents)
        .arg(counts.stores)
        .arg(counts.payments)
        .arg(counts.persons);
}

ShopCounts countsFromArguments(const QStringList& args, int goods, int documents, int contents)
{
    const auto argument = [&](int index, int fallback) {
        // Index 0 is the program's name. A missing argument takes the fallback, but one that is
        // not a number becomes 0, not the fallback.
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
    // The schema comes first because the inserts need its tables.
    return testsupport::fixtureScript(QStringLiteral("schema_2_0_6.sql")) + generatedShop(counts);
}
