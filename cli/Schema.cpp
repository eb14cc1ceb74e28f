/*
 * Reads a Firebird database's system tables into a Schema that can then be searched without going
 * back to the server. Columns come first, then unique keys, then the sets of names, each through
 * the same row loop inside the transaction the caller passes in. Columns and keys rely on the
 * ORDER BY of their queries, as rows are appended in the order they arrive. A column keeps the raw
 * type codes, and its family and printable type are worked out from them on demand.
 */
#include "cli/Schema.h"

namespace {

// RDB$FIELD_TYPE codes.
enum FieldType : int {
    Smallint = 7, Integer = 8, Float = 10, Date = 12, Time = 13, Char = 14, Bigint = 16,
    Double = 27, Timestamp = 35, Varchar = 37, Blob = 261,
};

// Firebird pads the CHAR names of its system tables with blanks; untrimmed, they would not compare
// equal to plain names.
QString trimmed(const db::Field& field) { return field.AsString().trimmed(); }

void readColumns(db::Database& database, db::Transaction& transaction, Schema& schema)
{
    // Leaves out system tables, views and computed columns. NOT NULL and a default may come from
    // the column or from its domain, so both places are looked at. The lambda reads fields by
    // number, in the order of the SELECT list.
    forEachRow(database, transaction,
        QStringLiteral(
            "SELECT rf.RDB$RELATION_NAME, rf.RDB$FIELD_NAME, f.RDB$FIELD_TYPE, "
            "f.RDB$FIELD_SUB_TYPE, COALESCE(f.RDB$CHARACTER_LENGTH, f.RDB$FIELD_LENGTH), "
            "f.RDB$FIELD_PRECISION, f.RDB$FIELD_SCALE, "
            "COALESCE(rf.RDB$NULL_FLAG, f.RDB$NULL_FLAG, 0), "
            "IIF(rf.RDB$DEFAULT_SOURCE IS NULL AND f.RDB$DEFAULT_SOURCE IS NULL, 0, 1) "
            "FROM RDB$RELATION_FIELDS rf "
            "JOIN RDB$RELATIONS r ON r.RDB$RELATION_NAME = rf.RDB$RELATION_NAME "
            "JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
            "WHERE COALESCE(r.RDB$SYSTEM_FLAG, 0) = 0 AND r.RDB$VIEW_BLR IS NULL "
            "AND f.RDB$COMPUTED_BLR IS NULL "
            "ORDER BY rf.RDB$RELATION_NAME, rf.RDB$FIELD_POSITION"),
        [&](const db::Query& row) {
            ColumnInfo column;
            column.name = trimmed(row.Fields(1));
            column.type = row.Fields(2).AsInteger();
            column.subType = row.Fields(3).AsInteger();
            column.length = row.Fields(4).AsInteger();
            column.precision = row.Fields(5).AsInteger();
            // The server stores decimal places as a negative power: NUMERIC(15,2) has -2, kept
            // here as 2.
            column.scale = -row.Fields(6).AsInteger();
            column.notNull = row.Fields(7).AsInteger() != 0;
            column.hasDefault = row.Fields(8).AsInteger() != 0;
            // The index operator adds the table when its first column arrives.
            schema.tables[trimmed(row.Fields(0))].columns.push_back(column);
        });
}

void readUniqueKeys(db::Database& database, db::Transaction& transaction, Schema& schema)
{
    QString lastConstraint;
    forEachRow(database, transaction,
        QStringLiteral("SELECT rc.RDB$RELATION_NAME, rc.RDB$CONSTRAINT_NAME, s.RDB$FIELD_NAME "
                       "FROM RDB$RELATION_CONSTRAINTS rc "
                       "JOIN RDB$INDEX_SEGMENTS s ON s.RDB$INDEX_NAME = rc.RDB$INDEX_NAME "
                       "WHERE rc.RDB$CONSTRAINT_TYPE IN ('PRIMARY KEY', 'UNIQUE') "
                       "ORDER BY rc.RDB$CONSTRAINT_NAME, s.RDB$FIELD_POSITION"),
        [&](const db::Query& row) {
            const QString constraint = trimmed(row.Fields(1));
            std::vector<QStringList>& keys = schema.tables[trimmed(row.Fields(0))].uniqueKeys;
            // Rows come grouped by constraint, so a new name starts a new key. PK_A on X, Y and
            // UQ_A on Z give the lists (X, Y) and (Z). The empty test makes sure that back() has
            // an element.
            if (constraint != lastConstraint || keys.empty())
                keys.emplace_back();
            keys.back() << trimmed(row.Fields(2));
            lastConstraint = constraint;
        });
}

void readNames(db::Database& database, db::Transaction& transaction, const QString& select,
    QSet<QString>& names)
{
    forEachRow(database, transaction, select,
        [&](const db::Query& row) { names.insert(trimmed(row.Fields(0))); });
}

} // namespace

Family ColumnInfo::family() const
{
    switch (type) {
    case Smallint: case Integer: case Bigint: case Float: case Double:
        return Family::Number;
    case Char: case Varchar:
        return Family::Text;
    case Blob:
        // Sub type 1 means text for a blob but NUMERIC for an integer type, as in typeName().
        return subType == 1 ? Family::TextBlob : Family::Blob;
    case Date:
        return Family::Date;
    case Time:
        return Family::Time;
    case Timestamp:
        return Family::Timestamp;
    default:
        return Family::Other;
    }
}

bool ColumnInfo::isExactNumber() const
{
    return type == Smallint || type == Integer || type == Bigint;
}

QString ColumnInfo::typeName() const
{
    // Firebird keeps NUMERIC and DECIMAL in integer types: type 8 with sub type 2, precision 9 and
    // scale 2 gives DECIMAL(9,2). With sub type and scale both 0 the plain integer name is used.
    const bool scaled = isExactNumber() && (subType == 1 || subType == 2 || scale > 0);
    if (scaled)
        return QStringLiteral("%1(%2,%3)")
            .arg(subType == 2 ? QStringLiteral("DECIMAL") : QStringLiteral("NUMERIC"))
            .arg(precision)
            .arg(scale);
    switch (type) {
    case Smallint: return QStringLiteral("SMALLINT");
    case Integer: return QStringLiteral("INTEGER");
    case Bigint: return QStringLiteral("BIGINT");
    case Float: return QStringLiteral("FLOAT");
    case Double: return QStringLiteral("DOUBLE PRECISION");
    case Date: return QStringLiteral("DATE");
    case Time: return QStringLiteral("TIME");
    case Timestamp: return QStringLiteral("TIMESTAMP");
    case Char: return QStringLiteral("CHAR(%1)").arg(length);
    case Varchar: return QStringLiteral("VARCHAR(%1)").arg(length);
    case Blob: return QStringLiteral("BLOB SUB_TYPE %1").arg(subType);
    default: return QStringLiteral("type %1").arg(type);
    }
}

const ColumnInfo* TableInfo::column(const QString& name) const
{
    for (const ColumnInfo& column : columns) {
        // The match is exact and case-sensitive. The pointer leads into columns, so it holds only
        // until that list is changed or destroyed.
        if (column.name == name)
            return &column;
    }
    return nullptr;
}

QStringList TableInfo::columnNames() const
{
    QStringList names;
    for (const ColumnInfo& column : columns)
        names << column.name;
    return names;
}

void forEachRow(db::Database& database, db::Transaction& transaction, const QString& select,
    const std::function<void(const db::Query&)>& onRow)
{
    db::Query query(database, transaction, QStringLiteral("qryCheck"));
    query.SQL().Add(select);
    query.Open();
    while (!query.Eof()) {
        // The same query object is passed for each row and moves on afterwards, so the callback
        // has to copy what it wants to keep.
        onRow(query);
        query.Next();
    }
    query.Close();
}

Schema readSchema(db::Database& database, db::Transaction& transaction)
{
    Schema schema;
    readColumns(database, transaction, schema);
    readUniqueKeys(database, transaction, schema);
    // Kept in a list just as the server returns them, with no trimming, whereas the sets below
    // hold trimmed names.
    forEachRow(database, transaction,
        QStringLiteral("SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS  "
                       "WHERE RDB$GENERATOR_NAME LIKE 'GEN_%'"),
        [&](const db::Query& row) { schema.generatorNames << row.Fields(0).AsString(); });
    readNames(database, transaction,
        QStringLiteral("SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS"), schema.allGenerators);
    readNames(database, transaction,
        QStringLiteral("SELECT RDB$CONSTRAINT_NAME FROM RDB$RELATION_CONSTRAINTS"),
        schema.constraints);
    readNames(database, transaction, QStringLiteral("SELECT RDB$ROLE_NAME FROM RDB$ROLES"),
        schema.roles);
    readNames(database, transaction,
        QStringLiteral("SELECT RDB$PROCEDURE_NAME FROM RDB$PROCEDURES"), schema.procedures);
    return schema;
}
