#include "cli/CopyPlan.h"

namespace {

ColumnCopy typed(const char* oldColumn, const char* newColumn = nullptr)
{
    return { QLatin1String(oldColumn), QLatin1String(newColumn ? newColumn : oldColumn),
        ReadMode::Typed };
}

ColumnCopy text(const char* column) { return { QLatin1String(column), QLatin1String(column), ReadMode::Text }; }

ColumnCopy integer(const char* column)
{
    return { QLatin1String(column), QLatin1String(column), ReadMode::Integer };
}

ColumnCopy readOnly(const char* column) { return { QLatin1String(column), {}, ReadMode::Text }; }

TableCopy generic(const char* table) { return { QLatin1String(table), true, {} }; }

std::vector<TableCopy> buildSteps()
{
    return {
        { QStringLiteral("TUSERS"), false,
            { integer("FID"), integer("FTYPE"), text("FLOGIN"), text("FNAME"), text("FLASTNAME"),
                text("FPATRONIMIC"), readOnly("FMAINBAR"), readOnly("FCHILDBAR"),
                readOnly("FOTHERSET"), readOnly("FDISCOUNT") } },
        generic("TUNITS"),
        generic("TWARRANTY"),
        generic("TPERSON"),
        { QStringLiteral("TGOODSGROOP"), false,
            { integer("FID"), typed("FIDPARENT"), text("FGROUPNAME"),
                { QStringLiteral("FTYPE"), QStringLiteral("FSTATE"), ReadMode::Text } } },
        { QStringLiteral("TGOODS"), false,
            { integer("FID"), text("FIDPARENT"),
                { QStringLiteral("FTYPE"), QStringLiteral("FTYPE"), ReadMode::Text,
                    Correction::HalveGoodsType },
                { QStringLiteral("FTYPE"), QStringLiteral("FSTATE"), ReadMode::Text,
                    Correction::GoodsStateOfType, false },
                text("FGOODSNAME"), text("FUNIT"), text("FBARCODE"), text("FWARRANTY"),
                typed("FAMOUNT"), typed("FPRICE"), text("FPRINT"), text("FCOMMENT"),
                text("FPACKID") } },
        generic("TSTORE"),
        { QStringLiteral("TDOCUMTITLES"), false,
            { integer("FID"), typed("FTYPE"),
                { QStringLiteral("FSTATE"), QStringLiteral("FSTATE"), ReadMode::DocumentState },
                typed("FDATE"), typed("FTIME"), typed("FPERSON"), typed("FUSER"), typed("FSUMM"),
                typed("FRECEIVED"), typed("FCOMMENT"),
                { QStringLiteral("FNONCASH"), QStringLiteral("FSETTLEMENT"), ReadMode::Typed,
                    Correction::Settlement } } },
        generic("TDOCUMCONTENT"),
        generic("TPACK"),
        generic("TPAYMENTS"),
        generic("TCONTRACT"),
    };
}

} // namespace

const std::vector<TableCopy>& copySteps()
{
    static const std::vector<TableCopy> steps = buildSteps();
    return steps;
}

QStringList copiedTables()
{
    QStringList tables;
    for (const TableCopy& step : copySteps())
        tables << step.table;
    return tables;
}

std::vector<ColumnCopy> columnCopies(const TableCopy& table, const QStringList& oldColumns)
{
    if (!table.generic)
        return table.columns;
    std::vector<ColumnCopy> columns;
    for (const QString& column : oldColumns)
        columns.push_back({ column, column, ReadMode::Typed });
    return columns;
}
