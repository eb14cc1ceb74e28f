/*
 * Builds the list of copy and correction steps once, answers lookups on it by step kind or table
 * name, and carries values from an old field to an INSERT parameter. A step with a row line prefix
 * copies rows; the others rewrite rows already copied or set generators, and the lookups tell them
 * apart by that prefix. The effect functions do in C++ what their UPDATE texts do on the server,
 * so a text and its function have to change together. readAs and setSent are two halves of one
 * path and take the same ReadMode.
 */
#include "transfer/CopyDescription.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace transfer {

namespace {

// Without newColumn the old name serves on both sides. A rename passes it, as FNONCASH to
// FSETTLEMENT does.
ColumnCopy typed(const char* oldColumn, const char* param, const char* newColumn = nullptr)
{
    return { oldColumn, param, newColumn ? newColumn : oldColumn, ReadMode::Typed };
}
ColumnCopy text(const char* oldColumn, const char* param, const char* newColumn = nullptr)
{
    return { oldColumn, param, newColumn ? newColumn : oldColumn, ReadMode::Text };
}
ColumnCopy integer(const char* column, const char* param)
{
    return { column, param, column, ReadMode::Integer };
}

// NULL, text or a decimal with a scale has no whole number and so matches no code, much as NULL
// fails an IN condition in SQL.
bool codeIn(const db::Value& value, std::initializer_list<std::int64_t> codes)
{
    const std::optional<std::int64_t> code = wholeNumber(value);
    return code && std::find(codes.begin(), codes.end(), *code) != codes.end();
}

// The old goods type code is twice the new type plus a state bit. The state
// is marked from the old codes before they are halved.
db::Value goodsStateOfType(const CorrectedRow& row)
{
    // An old 5 gives state 1 here and type 2 in the next statement. After halving, 4 and 5 would
    // both be 2, and an old 6, by then 3, would be marked by mistake.
    if (codeIn(row.value(QStringLiteral("FTYPE")), { 1, 3, 5, 7 }))
        return db::Value(std::int32_t { 1 });
    return row.value(QStringLiteral("FSTATE"));
}

// FTYPE/2 of two integers divides as integers in dialect 3, towards zero;
// FLOOR then keeps that quotient.
db::Value halvedGoodsType(const CorrectedRow& row)
{
    const std::optional<std::int64_t> type = wholeNumber(row.value(QStringLiteral("FTYPE")));
    // NULL passes through unchanged, as FLOOR(NULL/2) is NULL on the server too.
    if (!type)
        return row.value(QStringLiteral("FTYPE"));
    return db::Value(static_cast<std::int32_t>(*type / 2));
}

// Only documents of types 1 and 2 keep a settlement; the old
// non-cash mark 1 is settlement 2 in the new codes.
db::Value settlementOfType(const CorrectedRow& row)
{
    const db::Value type = row.value(QStringLiteral("FTYPE"));
    // NULL needs its own test: NULL NOT IN(1,2) is unknown in SQL, so the UPDATE skips that row
    // and its settlement stays. codeIn alone would answer false and clear it.
    if (!type.isNull() && !codeIn(type, { 1, 2 }))
        return {};
    return row.value(QStringLiteral("FSETTLEMENT"));
}

db::Value settlementRecoded(const CorrectedRow& row)
{
    // Sees what settlementOfType left: a type 3 document with mark 1 is NULL by now and stays
    // NULL, while a type 2 document with mark 1 gets 2.
    if (codeIn(row.value(QStringLiteral("FSETTLEMENT")), { 1 }))
        return db::Value(std::int32_t { 2 });
    return row.value(QStringLiteral("FSETTLEMENT"));
}

// The order of the pushes is the order of the run. The corrections stand after every row copy
// because they rewrite rows of the new tables, so TGOODS and TDOCUMTITLES each occur twice: once
// as a copy, once as a correction.
std::vector<CopyStep> describeSteps()
{
    // The INSERT text and columns stay empty here, but the row line prefix is set, so the lookups
    // still count the step as a row copy.
    const auto generic = [](const char* table) {
        return CopyStep { StepKind::Generic, table, "Подготовка таблицы ", nullptr,
            "Перенос записи: ", "FID", {}, {}, {}, nullptr };
    };
    std::vector<CopyStep> steps;
    steps.push_back({ StepKind::Users, "TUSERS", "Перенос таблицы пользователей:", "acTUSERSmove",
        "Перенос пользователя ", "FLOGIN",
        { QStringLiteral("INSERT INTO TUSERS "),
            QStringLiteral("(FID, FTYPE, FLOGIN, FNAME, FLASTNAME, FPATRONIMIC)"),
            QStringLiteral("VALUES (:VUSERID, :VIN_TYPE, :VIN_LOGIN, :VIN_NAME, "),
            QStringLiteral(" :VIN_LASTNAME, :VIN_PATRONIMIC)") },
        { integer("FID", "VUSERID"), integer("FTYPE", "VIN_TYPE"), text("FLOGIN", "VIN_LOGIN"),
            text("FNAME", "VIN_NAME"), text("FLASTNAME", "VIN_LASTNAME"),
            text("FPATRONIMIC", "VIN_PATRONIMIC") },
        {}, nullptr });
    steps.push_back(generic("TUNITS"));
    steps.push_back(generic("TWARRANTY"));
    steps.push_back(generic("TPERSON"));
    // FIDPARENT is Typed so that a NULL parent stays NULL and is inserted at once; read as Integer
    // it would become 0 and pass for a reference to group 0. Both parameters named in the
    // SelfReference must also stand among the columns, or the copy throws.
    steps.push_back({ StepKind::Groups, "TGOODSGROOP",
        "Перенос таблицы TGOODSGROOP:", "acTGOODSGROOP", "Перенос группы ", "FID",
        { QStringLiteral("INSERT INTO TGOODSGROOP "),
            QStringLiteral("(FID, FIDPARENT, FGROUPNAME, FSTATE)"),
            QStringLiteral("VALUES (:VIN_ID, :VIN_IDPARENT, :VIN_GROUPNAME, :VIN_STATE)") },
        { integer("FID", "VIN_ID"), typed("FIDPARENT", "VIN_IDPARENT"),
            text("FGROUPNAME", "VIN_GROUPNAME"), text("FTYPE", "VIN_STATE", "FSTATE") },
        {}, nullptr,
        SelfReference { "VIN_IDPARENT", "VIN_ID",
            { QStringLiteral("UPDATE TGOODSGROOP SET FIDPARENT = :VIN_IDPARENT"),
                QStringLiteral("WHERE FID = :VIN_ID") },
            QStringLiteral("ALTER TABLE TGOODSGROOP DROP CONSTRAINT FK_TGOODSGROOP_1;"),
            QStringLiteral("ALTER TABLE TGOODSGROOP ADD CONSTRAINT FK_TGOODSGROOP_1 FOREIGN KEY "
                           "(FIDPARENT) REFERENCES TGOODSGROOP (FID);") } });
    // FTYPE goes over with its old combined code, which the goods correction splits later. Amount
    // and price are Typed and keep their own numeric type instead of passing through text.
    steps.push_back({ StepKind::Goods, "TGOODS", "Перенос таблицы TGOODS:", "acTGOODS",
        "Перенос товара ", "FID",
        { QStringLiteral("INSERT INTO TGOODS "),
            QStringLiteral("(FID, FIDPARENT, FTYPE, FGOODSNAME, FUNIT, FBARCODE, FWARRANTY, "
                           "FAMOUNT, FPRICE, FPRINT,  FCOMMENT, FPACKID)"),
            QStringLiteral("VALUES (:VIN_ID, :VIN_IDPARENT, :VIN_TYPE, :VIN_GOODSNAME,  "
                           ":VIN_UNIT, :VIN_BARCODE, :VIN_WARRANTY, :VIN_AMOUNT, "
                           ":VIN_PRICE, :VIN_PRINT, :VIN_COMMENT, :VIN_PACKID)") },
        { integer("FID", "VIN_ID"), text("FIDPARENT", "VIN_IDPARENT"), text("FTYPE", "VIN_TYPE"),
            text("FGOODSNAME", "VIN_GOODSNAME"), text("FUNIT", "VIN_UNIT"),
            text("FBARCODE", "VIN_BARCODE"), text("FWARRANTY", "VIN_WARRANTY"),
            typed("FAMOUNT", "VIN_AMOUNT"), typed("FPRICE", "VIN_PRICE"),
            text("FPRINT", "VIN_PRINT"), text("FCOMMENT", "VIN_COMMENT"),
            text("FPACKID", "VIN_PACKID") },
        {}, nullptr });
    steps.push_back(generic("TSTORE"));
    // FNONCASH goes unchanged into FSETTLEMENT, so the new column holds old marks until the
    // settlement correction. FSTATE needs more than its own field: its mode makes sentValue look
    // up FDATE of the same row as well.
    steps.push_back({ StepKind::Documents, "TDOCUMTITLES",
        "Перенос таблицы TDOCUMTITLES:", "acTDOCUMTITLES", "Перенос документа ", "FID",
        { QStringLiteral("INSERT INTO TDOCUMTITLES "),
            QStringLiteral("(FID, FTYPE,   FSTATE,    FDATE,    FTIME,    FPERSON,    "
                           "FUSER,    FSUMM,    FRECEIVED,    FCOMMENT,   FSETTLEMENT)"),
            QStringLiteral("VALUES ( :VIN_ID, :VIN_TYPE,   :VIN_STATE,    :VIN_DATE,    "
                           ":VIN_TIME, :VIN_PERSON,  :VIN_USER,    :VIN_SUMM,    "
                           ":VIN_RECEIVED,    :VIN_COMMENT,   :VIN_SETTLEMENT)") },
        { integer("FID", "VIN_ID"), typed("FTYPE", "VIN_TYPE"),
            { "FSTATE", "VIN_STATE", "FSTATE", ReadMode::DocumentState },
            typed("FDATE", "VIN_DATE"), typed("FTIME", "VIN_TIME"), typed("FPERSON", "VIN_PERSON"),
            typed("FUSER", "VIN_USER"), typed("FSUMM", "VIN_SUMM"),
            typed("FRECEIVED", "VIN_RECEIVED"), typed("FCOMMENT", "VIN_COMMENT"),
            typed("FNONCASH", "VIN_SETTLEMENT", "FSETTLEMENT") },
        {}, nullptr });
    steps.push_back(generic("TDOCUMCONTENT"));
    steps.push_back(generic("TPACK"));
    steps.push_back(generic("TPAYMENTS"));
    steps.push_back(generic("TCONTRACT"));
    // "Подкотовка" as the operators' logs have always shown it: the
    // misspelling is the line's, kept on purpose.
    steps.push_back({ StepKind::GoodsCorrection, "TGOODS",
        "Подкотовка таблицы товаров:", "acChangeGoodsType", nullptr, nullptr, {}, {},
        { { "UPDATE TGOODS SET ", "FSTATE = 1  WHERE FTYPE IN(1,3,5,7)", "FSTATE", "FTYPE",
              &goodsStateOfType },
            { "UPDATE TGOODS SET ", "FTYPE = FLOOR(FTYPE/2)", "FTYPE", "FTYPE",
                &halvedGoodsType } },
        "Установка значения состояния товара..." });
    steps.push_back({ StepKind::SettlementCorrection, "TDOCUMTITLES",
        "Подготовка таблицы документов:", "acDOCUMTITLESchangeNonCashe", nullptr, nullptr, {}, {},
        { { "UPDATE TDOCUMTITLES SET ", "FSETTLEMENT = NULL  WHERE FTYPE NOT IN(1,2)",
              "FSETTLEMENT", "FTYPE", &settlementOfType },
            { "UPDATE TDOCUMTITLES SET ", "FSETTLEMENT = 2 WHERE FSETTLEMENT = 1", "FSETTLEMENT",
                "FSETTLEMENT", &settlementRecoded } },
        "Установка значения типов расчета..." });
    // The null table is why correctionsOf tests for one before it compares names.
    steps.push_back({ StepKind::Generators, nullptr, "Установка значений генераторов ", nullptr,
        nullptr, nullptr, {}, {}, {}, nullptr });
    return steps;
}

bool copiesRows(const CopyStep& step)
{
    return step.rowLinePrefix != nullptr;
}

} // namespace

const std::vector<CopyStep>& copySteps()
{
    // Built on the first call and constant afterwards, so the pointers and references the lookups
    // below hand out stay valid while the program runs.
    static const std::vector<CopyStep> steps = describeSteps();
    return steps;
}

std::optional<std::int64_t> wholeNumber(const db::Value& value)
{
    switch (value.type()) {
    case db::Value::Type::Integer:
        return value.integer();
    case db::Value::Type::BigInt:
        return value.bigInt();
    case db::Value::Type::Decimal:
        // A decimal is unscaled digits plus a scale: 7 at scale 0 gives 7, but 700 at scale 2,
        // which is 7.00, gives nothing although it is whole.
        if (value.decimal().scale == 0)
            return value.decimal().unscaled;
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

QStringList copiedTables()
{
    QStringList tables;
    for (const CopyStep& step : copySteps()) {
        // Without this test the corrected tables would be listed twice.
        if (copiesRows(step))
            tables << QLatin1String(step.table);
    }
    return tables;
}

const CopyStep* copyStepOf(const QString& table)
{
    for (const CopyStep& step : copySteps()) {
        // The comparison is case-sensitive. The first condition keeps a correction of the same
        // table from being returned as its copy.
        if (copiesRows(step) && table == QLatin1String(step.table))
            return &step;
    }
    return nullptr;
}

// Returns the first match, so it suits kinds that occur once; for Generic it would give the TUNITS
// step whatever table was meant.
const CopyStep& stepOfKind(StepKind kind)
{
    for (const CopyStep& step : copySteps()) {
        if (step.kind == kind)
            return step;
    }
    throw std::logic_error("no step of the kind");
}

QStringList tablesWrittenBy(const CopyStep& step)
{
    if (!copiesRows(step))
        return {};
    QStringList tables { QLatin1String(step.table) };
    // Storing a user's settings through the procedure fills a second table beside TUSERS.
    if (step.kind == StepKind::Users)
        tables << QLatin1String(settingsTable);
    return tables;
}

std::vector<const CorrectionStatement*> correctionsOf(const QString& table)
{
    std::vector<const CorrectionStatement*> statements;
    for (const CopyStep& step : copySteps()) {
        if (copiesRows(step) || step.table == nullptr || table != QLatin1String(step.table))
            continue;
        for (const CorrectionStatement& statement : step.corrections)
            statements.push_back(&statement);
    }
    return statements;
}

QString tableSelect(const QString& table)
{
    return QStringLiteral("SELECT * FROM ") + table;
}

QString readingSelect(const CopyStep& step)
{
    // Has to come before the next test, which is also true for the generators step and would give
    // an empty text.
    if (step.kind == StepKind::Generators)
        return QLatin1String(generatorNamesSelect);
    if (!copiesRows(step))
        return {};
    return tableSelect(QLatin1String(step.table));
}

db::Value readAs(const db::Field& field, ReadMode mode)
{
    switch (mode) {
    case ReadMode::Text:
        return db::Value(field.AsString());
    case ReadMode::Integer:
        return db::Value(field.AsInteger());
    // The state rule needs the row's date, which a single field does not carry, so the plain value
    // is returned here.
    case ReadMode::Typed:
    case ReadMode::DocumentState:
        break;
    }
    return field.AsVariant();
}

// The mode must be the one the value was read in, since it decides whether text() or integer() is
// taken from it. A group's parent held back until later also arrives here as NULL.
void setSent(db::Param param, const db::Value& value, ReadMode mode)
{
    // The steps never read NULL as text or integer; a comparison may hand
    // over what such a read became in a column that takes it as NULL.
    if (value.isNull()) {
        param.setNull();
        return;
    }
    switch (mode) {
    case ReadMode::Text:
        param.setAsString(value.text());
        return;
    case ReadMode::Integer:
        param.setAsInteger(value.integer());
        return;
    case ReadMode::Typed:
    case ReadMode::DocumentState:
        param.setAsVariant(value);
        return;
    }
}

QString generatorValueSelect(const QString& quotedName)
{
    // A step of 0 returns the generator's value without moving it, and RDB$DATABASE has one row,
    // so one value comes back. The name must arrive already quoted.
    return QStringLiteral("SELECT GEN_ID(") + quotedName
        + QStringLiteral(", 0)  FROM RDB$DATABASE");
}

} // namespace transfer
