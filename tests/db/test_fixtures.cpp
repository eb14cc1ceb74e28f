// The fixture databases that the transfer tests and the demo build on:
// they must load, and hold what a transfer reads and writes.

#include "tests/support/QtPrinting.h"
#include "tests/support/Rows.h"
#include "tests/support/TempDatabase.h"

#include <QMap>
#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using testsupport::fixtureScript;
using testsupport::TempDatabase;

// These are the tables that both schemas must hold. A table added to the transfer belongs here, or
// its presence and column types go unchecked.
const QStringList kTransferredTables { "TUSERS", "TUNITS", "TWARRANTY", "TPERSON", "TGOODSGROOP",
    "TGOODS", "TSTORE", "TDOCUMTITLES", "TDOCUMCONTENT", "TPACK", "TPAYMENTS", "TCONTRACT" };
// A subset of the list above. The four tables left out, TUSERS, TGOODSGROOP, TGOODS and
// TDOCUMTITLES, are those whose written columns are listed by hand in the column test.
const QStringList kGenericTables { "TUNITS", "TWARRANTY", "TPERSON", "TSTORE", "TDOCUMCONTENT",
    "TPACK", "TPAYMENTS", "TCONTRACT" };

// Every kind of value the database layer passes between the two databases.
const QStringList kRequiredTypes { "SMALLINT", "INTEGER", "BIGINT", "NUMERIC scale 0",
    "NUMERIC scale 1", "NUMERIC scale 2", "NUMERIC scale 3", "NUMERIC scale 4", "NUMERIC scale >4",
    "FLOAT", "DOUBLE PRECISION", "DATE", "TIME", "TIMESTAMP", "CHAR", "VARCHAR",
    "BLOB SUB_TYPE TEXT", "BLOB SUB_TYPE 0" };

// Each row as its values joined with "|": numbers in digits, NULL as
// "<null>".
QStringList joinedRows(const testsupport::Rows& rows)
{
    QStringList lines;
    for (const auto& row : rows.rows) {
        QStringList values;
        for (const db::Value& value : row) {
            // Integer and BigInt have separate accessors, so each needs its own case even though
            // both print as digits.
            switch (value.type()) {
            case db::Value::Type::Null:
                values << "<null>";
                break;
            case db::Value::Type::Integer:
                values << QString::number(value.integer());
                break;
            case db::Value::Type::BigInt:
                values << QString::number(value.bigInt());
                break;
            case db::Value::Type::Text:
                values << value.text();
                break;
            default:
                // A select that returns another type, such as a date or a decimal, stops the test
                // here instead of being compared as some made-up text.
                throw std::runtime_error("unexpected value type in a fixture check");
            }
        }
        lines << values.join('|');
    }
    return lines;
}

QStringList selectedRows(const TempDatabase& database, const QString& select)
{
    return joinedRows(testsupport::readRows(database, select));
}

QString typeName(int type, int subType, int scale)
{
    const bool exact = (type == 7 || type == 8 || type == 16);
    // Scales are stored as negative numbers, so a BIGINT with subtype 1 and scale -4 gives
    // "NUMERIC scale 4", and -6 falls into ">4". Any nonzero subtype counts, so DECIMAL is
    // reported as NUMERIC too. With subtype 0 the scale is ignored and the plain integer name is
    // used.
    if (exact && subType != 0)
        return -scale > 4 ? QString("NUMERIC scale >4") : QString("NUMERIC scale %1").arg(-scale);
    switch (type) {
    case 7:
        return "SMALLINT";
    case 8:
        return "INTEGER";
    case 16:
        return "BIGINT";
    case 10:
        return "FLOAT";
    case 27:
        return "DOUBLE PRECISION";
    case 12:
        return "DATE";
    case 13:
        return "TIME";
    case 35:
        return "TIMESTAMP";
    case 14:
        return "CHAR";
    case 37:
        return "VARCHAR";
    case 261:
        // Only subtype 1 has a name; 0 gives "BLOB SUB_TYPE 0", the spelling that kRequiredTypes
        // expects.
        return subType == 1 ? "BLOB SUB_TYPE TEXT" : QString("BLOB SUB_TYPE %1").arg(subType);
    default:
        // An unlisted code keeps its number in the text, so two schemas can still be compared on
        // it.
        return QString("type %1").arg(type);
    }
}

// The part of a column's definition that the tests compare. A default-made one has an empty type,
// which is what a lookup of an absent column returns.
struct Column {
    QString type;
    bool nullable = true;
    int position = 0;
};

// User tables of the database: table -> column -> its declared type.
using Layout = QMap<QString, QMap<QString, Column>>;

Layout layoutOf(const TempDatabase& database)
{
    // Names are trimmed because the system tables store them padded with blanks. A NOT NULL set on
    // the column or, failing that, on its domain counts, and the missing flag of both reads as 0.
    // The system flag filter leaves out the server's own relations.
    const QStringList rows = selectedRows(database, R"(
SELECT TRIM(rf.RDB$RELATION_NAME), TRIM(rf.RDB$FIELD_NAME),
    f.RDB$FIELD_TYPE, COALESCE(f.RDB$FIELD_SUB_TYPE, 0), COALESCE(f.RDB$FIELD_SCALE, 0),
    COALESCE(rf.RDB$NULL_FLAG, f.RDB$NULL_FLAG, 0), rf.RDB$FIELD_POSITION
FROM RDB$RELATION_FIELDS rf
JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE
JOIN RDB$RELATIONS r ON r.RDB$RELATION_NAME = rf.RDB$RELATION_NAME
WHERE COALESCE(r.RDB$SYSTEM_FLAG, 0) = 0
)");
    Layout layout;
    for (const QString& row : rows) {
        const QStringList p = row.split('|');
        // The select has seven fields, so another count means a value contained the separator and
        // the positions below would be wrong.
        if (p.size() != 7)
            throw std::runtime_error("unexpected row: " + row.toStdString());
        // For example, "T|C|16|1|-2|1|3" becomes layout["T"]["C"] with type "NUMERIC scale 2",
        // nullable false because the flag is 1, and position 3.
        layout[p[0]][p[1]] = Column { typeName(p[2].toInt(), p[3].toInt(), p[4].toInt()),
            p[5].toInt() == 0, p[6].toInt() };
    }
    return layout;
}

QSet<QString> typesUsed(const Layout& layout)
{
    QSet<QString> types;
    // Iterating a QMap yields its values, so the table and column names are not needed here; the
    // set drops repeated types.
    for (const auto& columns : layout)
        for (const Column& column : columns)
            types.insert(column.type);
    return types;
}

QStringList generators(const TempDatabase& database)
{
    // The system flag filter leaves the user's own generators, with names trimmed so that they
    // compare equal to plain strings.
    return selectedRows(database,
        "SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS"
        " WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0");
}

QString oldScript()
{
    return testsupport::fixtureOldScript();
}
QString newScript()
{
    return testsupport::fixtureNewScript();
}

void expectAllTypes(const Layout& layout)
{
    const QSet<QString> used = typesUsed(layout);
    // EXPECT instead of ASSERT, so one run reports every missing type.
    for (const QString& type : kRequiredTypes)
        EXPECT_TRUE(used.contains(type)) << type.toStdString();
}

void expectTransferredTables(const Layout& layout)
{
    for (const QString& table : kTransferredTables)
        EXPECT_TRUE(layout.contains(table)) << table.toStdString();
}

TEST(Fixtures, OldSchemaWithDataLoadsAndHoldsEveryTableAndType)
{
    TempDatabase old(oldScript());
    const Layout layout = layoutOf(old);
    expectTransferredTables(layout);
    expectAllTypes(layout);
}

TEST(Fixtures, NewSchemaLoadsAndHoldsEveryTableAndType)
{
    TempDatabase fresh(newScript());
    const Layout layout = layoutOf(fresh);
    expectTransferredTables(layout);
    // This table is not in kTransferredTables, so it needs a check of its own.
    EXPECT_TRUE(layout.contains("TUSERSCONFIG"));
    expectAllTypes(layout);
}

// The generic copy names every old column in its INSERT; the special steps
// name theirs one by one. A column missing on the new side, or declared
// with another type, would fail or bend the copy.
TEST(Fixtures, NewTablesHoldTheColumnsTheTransferWrites)
{
    TempDatabase old(oldScript());
    TempDatabase fresh(newScript());
    const Layout before = layoutOf(old);
    const Layout after = layoutOf(fresh);

    // Indexing a const QMap returns a copy that shares the map's data, so both iterators walk the
    // same columns. An absent table gives an empty map and no passes; the schema tests above are
    // what check that the tables exist.
    for (const QString& table : kGenericTables)
        for (auto it = before[table].cbegin(); it != before[table].cend(); ++it) {
            // Fatal, because the type comparison after it would otherwise read a default Column.
            ASSERT_TRUE(after[table].contains(it.key())) << (table + "." + it.key()).toStdString();
            EXPECT_EQ(after[table][it.key()].type, it->type)
                << (table + "." + it.key()).toStdString();
        }

    // Only the presence of these columns is checked here; the loop after this one compares types
    // where both sides have the column.
    const QMap<QString, QStringList> written {
        { "TUSERS", { "FID", "FTYPE", "FLOGIN", "FNAME", "FLASTNAME", "FPATRONIMIC" } },
        { "TGOODSGROOP", { "FID", "FIDPARENT", "FGROUPNAME", "FSTATE" } },
        { "TGOODS",
            { "FID", "FIDPARENT", "FTYPE", "FSTATE", "FGOODSNAME", "FUNIT", "FBARCODE", "FWARRANTY",
                "FAMOUNT", "FPRICE", "FPRINT", "FCOMMENT", "FPACKID" } },
        { "TDOCUMTITLES",
            { "FID", "FTYPE", "FSTATE", "FDATE", "FTIME", "FPERSON", "FUSER", "FSUMM", "FRECEIVED",
                "FCOMMENT", "FSETTLEMENT" } },
    };
    for (auto it = written.cbegin(); it != written.cend(); ++it)
        for (const QString& column : it.value())
            EXPECT_TRUE(after[it.key()].contains(column))
                << (it.key() + "." + column).toStdString();

    // Columns of the same name keep their type, apart from the renamed ones.
    for (const QString& table : kTransferredTables)
        for (auto it = before[table].cbegin(); it != before[table].cend(); ++it) {
            // A column that exists only in the old schema is passed over here; for generic tables
            // the first loop has already demanded it.
            if (after[table].contains(it.key())) {
                EXPECT_EQ(after[table][it.key()].type, it->type)
                    << (table + "." + it.key()).toStdString();
            }
        }
}

TEST(Fixtures, SomeGenericTableStoresItsColumnsInAnotherOrderOrHasAnExtraColumn)
{
    TempDatabase old(oldScript());
    TempDatabase fresh(newScript());
    const Layout before = layoutOf(old);
    const Layout after = layoutOf(fresh);
    // Both flags gather over all generic tables, and both must end up true, though different
    // tables may supply them. Without such tables, a copy that relied on column order or count
    // could go unnoticed.
    bool reordered = false;
    bool extraWithDefault = false;
    for (const QString& table : kGenericTables) {
        // One column at a different position in any table is enough to set the flag.
        for (auto it = before[table].cbegin(); it != before[table].cend(); ++it)
            reordered |= after[table][it.key()].position != it->position;
        // This goes through the new side, to find columns the old table lacks and that are NOT
        // NULL.
        for (auto it = after[table].cbegin(); it != after[table].cend(); ++it)
            extraWithDefault |= !before[table].contains(it.key()) && !it->nullable;
    }
    EXPECT_TRUE(reordered);
    EXPECT_TRUE(extraWithDefault); // NOT NULL, so only its default lets the copy pass
}

// The old rows must exercise NULL in every column that admits it, except the
// users' flag texts, which the shared data keeps full.
TEST(Fixtures, OldDataHoldsNullInEveryNullableColumn)
{
    const QStringList fullFlags { "FMAINBAR", "FCHILDBAR", "FOTHERSET" };
    TempDatabase old(oldScript());
    const Layout layout = layoutOf(old);
    testsupport::RowReader reader(old);
    QStringList counts;
    // Each nullable column gets one query whose first field is its own name as a literal, so a
    // line looks like "T.C|3" and a failure tells which column has no NULL. Counting with IS NULL
    // also works for blobs and dates, which joinedRows could not print.
    for (auto table = layout.cbegin(); table != layout.cend(); ++table)
        for (auto column = table->cbegin(); column != table->cend(); ++column)
            if (column->nullable && !(table.key() == "TUSERS" && fullFlags.contains(column.key())))
                counts << joinedRows(
                    reader.read(QString("SELECT '%1.%2', COUNT(*) FROM %1 WHERE %2 IS NULL")
                                    .arg(table.key(), column.key())));
    // Without this, an empty list would let the loop below pass with nothing checked.
    ASSERT_FALSE(counts.isEmpty());
    // The part after the separator is the count: "T.C|3" gives 3, and "T.C|0" fails the test.
    for (const QString& line : counts)
        EXPECT_NE(line.section('|', 1).toInt(), 0) << line.toStdString();
}

TEST(Fixtures, NewDatabaseHasEveryOldGeneratorThatTheTransferAdvances)
{
    TempDatabase old(oldScript());
    TempDatabase fresh(newScript());
    // In LIKE the underscore stands for any single character, so 'GEN_%' matches GENXDOC as well
    // as GEN_TGOODS_ID.
    const QStringList matching = selectedRows(old,
        "SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS"
        " WHERE RDB$GENERATOR_NAME LIKE 'GEN_%'");
    EXPECT_TRUE(matching.contains("GENXDOC"));
    // A lower bound, so that the loop over the names has something to compare.
    EXPECT_GE(matching.size(), 5);
    const QStringList newGenerators = generators(fresh);
    for (const QString& name : matching)
        EXPECT_TRUE(newGenerators.contains(name)) << name.toStdString();
    // A step of 0 reads a generator without advancing it. Both must still be at 0 in a new
    // database, which joins to "0|0".
    const QStringList values = selectedRows(
        fresh, "SELECT GEN_ID(GEN_TGOODS_ID, 0), GEN_ID(GENXDOC, 0) FROM RDB$DATABASE");
    EXPECT_EQ(values, QStringList { "0|0" });
}

TEST(Fixtures, NewDatabaseHasTheGroupKeyTheRoleAndTheSettingsProcedure)
{
    TempDatabase fresh(newScript());
    // Follows the foreign key from its constraint to its index column, then through the referenced
    // unique constraint to the column it points at. The expected row says that FIDPARENT refers to
    // FID of the same table.
    const QStringList key = selectedRows(fresh, R"(
SELECT TRIM(rc.RDB$RELATION_NAME), TRIM(s.RDB$FIELD_NAME),
    TRIM(pk.RDB$RELATION_NAME), TRIM(ps.RDB$FIELD_NAME)
FROM RDB$RELATION_CONSTRAINTS rc
JOIN RDB$INDEX_SEGMENTS s ON s.RDB$INDEX_NAME = rc.RDB$INDEX_NAME
JOIN RDB$REF_CONSTRAINTS ref ON ref.RDB$CONSTRAINT_NAME = rc.RDB$CONSTRAINT_NAME
JOIN RDB$RELATION_CONSTRAINTS pk ON pk.RDB$CONSTRAINT_NAME = ref.RDB$CONST_NAME_UQ
JOIN RDB$INDEX_SEGMENTS ps ON ps.RDB$INDEX_NAME = pk.RDB$INDEX_NAME
WHERE rc.RDB$CONSTRAINT_NAME = 'FK_TGOODSGROOP_1' AND rc.RDB$CONSTRAINT_TYPE = 'FOREIGN KEY'
)");
    EXPECT_EQ(key, QStringList { "TGOODSGROOP|FIDPARENT|TGOODSGROOP|FID" });

    EXPECT_EQ(selectedRows(fresh,
                  "SELECT TRIM(RDB$ROLE_NAME) FROM RDB$ROLES"
                  " WHERE RDB$ROLE_NAME = 'RUSER'"),
        QStringList { "RUSER" });

    // A second call for the same setting replaces the value.
    fresh.runScript(R"(
INSERT INTO TUSERS (FID, FTYPE, FLOGIN) VALUES (4, 1, 'kassir');
EXECUTE PROCEDURE PUSERSCONFIG_EDITCONFIG (4, 'btnSale', '0');
EXECUTE PROCEDURE PUSERSCONFIG_EDITCONFIG (4, 'btnSale', '1');
EXECUTE PROCEDURE PUSERSCONFIG_EDITCONFIG (4, 'edDiscount', '');
)");
    // Two rows remain from three calls, since the second btnSale call replaced '0' with '1'. The
    // empty setting ends in a bare separator; a NULL there would read "4|edDiscount|<null>".
    const QStringList stored
        = selectedRows(fresh, "SELECT FUSERID, FNAME, FVALUE FROM TUSERSCONFIG ORDER BY FNAME");
    EXPECT_EQ(stored, (QStringList { "4|btnSale|1", "4|edDiscount|" }));
}

TEST(Fixtures, ABrokenScriptFailsToLoad)
{
    // The added statement creates TUSERS a second time, after the schema has already made it, so
    // the constructor must throw a std::runtime_error.
    EXPECT_THROW(
        TempDatabase(newScript() + "\nCREATE TABLE TUSERS (FID INTEGER);\n"), std::runtime_error);
}

} // namespace
