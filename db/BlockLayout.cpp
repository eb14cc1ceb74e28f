/*
 * Turns a single-row INSERT into an EXECUTE BLOCK that inserts several rows in one call.
 * BlockLayout::make gives each input a declared type, cuts the INSERT at its markers and settles
 * how many rows fit the limits; text then writes the block from those parts. The last parameter,
 * N, tells how many of the rows are filled. An input that cannot be declared, or room for fewer
 * than two rows, gives no layout.
 */
#include "db/BlockLayout.h"

#include <ibase.h>

#include <algorithm>

namespace db::detail {
namespace {

struct CharacterSet {
    short id;
    const char* name;
    // The most bytes one character may take, by which column lengths are counted: CHAR(10) in UTF8
    // has length 40.
    short bytesPerCharacter;
};

// Firebird's own numbers of the character sets a shop's database uses; they
// are the same in every database. A set not listed gives no block.
constexpr CharacterSet knownCharacterSets[] = {
    { 0, "NONE", 1 },
    { 1, "OCTETS", 1 },
    { 2, "ASCII", 1 },
    { 3, "UNICODE_FSS", 3 },
    { 4, "UTF8", 4 },
    { 51, "WIN1250", 1 },
    { 52, "WIN1251", 1 },
    { 53, "WIN1252", 1 },
};

const CharacterSet* characterSet(short id)
{
    for (const CharacterSet& set : knownCharacterSets) {
        if (set.id == id)
            return &set;
    }
    return nullptr;
}

// A text of the set's characters; its collation is the set's default, so a
// subtype that names another collation cannot be matched.
QString textType(const InputType& input)
{
    // The low byte of the subtype is the character set, the high byte the collation. With set 4,
    // length 120 gives 30 characters, while length 30 is no multiple of 4 and gives no type.
    const CharacterSet* set = (input.subtype & 0xFF00) == 0 ? characterSet(input.subtype) : nullptr;
    if (set == nullptr || input.length <= 0 || input.length % set->bytesPerCharacter != 0)
        return {};
    const char* kind = input.type == SQL_TEXT ? "CHAR" : "VARCHAR";
    return QStringLiteral("%1(%2) CHARACTER SET %3")
        .arg(QLatin1String(kind))
        .arg(input.length / set->bytesPerCharacter)
        .arg(QLatin1String(set->name));
}

// NUMERIC keeps the storage of its precision; DECIMAL(4) would take 32 bits.
QString integerType(
    const InputType& input, const char* plain, int numericPrecision, int decimalPrecision)
{
    // The scale is negative for digits after the point: SQL_LONG with subtype 1 and scale -2
    // becomes NUMERIC(9,2).
    const int digits = -input.scale;
    if (input.subtype == 0 && input.scale == 0)
        return QLatin1String(plain);
    const int precision = input.subtype == 1 ? numericPrecision
        : input.subtype == 2                 ? decimalPrecision
                                             : 0;
    // A precision of 0 marks what cannot be declared exactly: a scaled number that is neither
    // NUMERIC nor DECIMAL, or a DECIMAL in 16 bits.
    if (precision == 0 || digits < 0 || digits > precision)
        return {};
    return QStringLiteral("%1(%2,%3)")
        .arg(QLatin1String(input.subtype == 1 ? "NUMERIC" : "DECIMAL"))
        .arg(precision)
        .arg(digits);
}

// A number or a date-time written as text, with room to spare.
constexpr std::size_t textOfAValue = 40;

} // namespace

// An empty string means that no declaration matches the input, and make then gives up the whole
// block.
QString declaredType(const InputType& input)
{
    switch (input.type) {
    case SQL_SHORT:
        return integerType(input, "SMALLINT", 4, 0);
    case SQL_LONG:
        return integerType(input, "INTEGER", 9, 9);
    case SQL_INT64:
        return integerType(input, "BIGINT", 18, 18);
    case SQL_FLOAT:
        return input.scale == 0 ? QStringLiteral("FLOAT") : QString();
    case SQL_DOUBLE:
        return input.scale == 0 ? QStringLiteral("DOUBLE PRECISION") : QString();
    case SQL_TYPE_DATE:
        return QStringLiteral("DATE");
    case SQL_TYPE_TIME:
        return QStringLiteral("TIME");
    case SQL_TIMESTAMP:
        return QStringLiteral("TIMESTAMP");
#ifdef SQL_BOOLEAN
    case SQL_BOOLEAN:
        return QStringLiteral("BOOLEAN");
#endif
    case SQL_TEXT:
    case SQL_VARYING:
        return textType(input);
    default:
        return {};
    }
}

std::optional<InputType> blockInput(const InputType& input, std::size_t blobBytes)
{
    if (input.type != SQL_BLOB)
        return input;
    // A blob's character set is its scale; a binary blob's bytes pass as OCTETS.
    const short setId = input.subtype == isc_blob_text ? static_cast<short>(input.scale & 0xFF)
        : input.subtype == isc_blob_untyped            ? short { 1 }
                                                       : short { -1 };
    // The -1 of other blob subtypes is not in the table, so such blobs end in nullopt below.
    const CharacterSet* set = characterSet(setId);
    if (blobBytes == 0 || set == nullptr)
        return std::nullopt;
    // Capped at the longest VARCHAR, then rounded down to whole characters: 32764 bytes for UTF8,
    // 32763 for UNICODE_FSS. Fewer bytes than one character round to 0, which textType refuses.
    const std::size_t bytes = std::min<std::size_t>(blobBytes, 32765)
        / static_cast<std::size_t>(set->bytesPerCharacter)
        * static_cast<std::size_t>(set->bytesPerCharacter);
    // The set's number moves into the subtype, where textType looks for it.
    return InputType { SQL_VARYING, setId, 0, static_cast<short>(bytes) };
}

std::size_t messageRoom(const InputType& input)
{
    const auto length = static_cast<std::size_t>(std::max<short>(input.length, 0));
    const bool text = input.type == SQL_TEXT || input.type == SQL_VARYING;
    // Text needs its bytes and a length prefix. Other kinds get at least 42 bytes, so that a value
    // can also be sent as text. The null indicator is added below.
    const std::size_t value = text
        ? length + sizeof(short)
        : std::max({ length, sizeof(ISC_INT64), textOfAValue + sizeof(short) });
    return messageAligned(value) + messageAligned(sizeof(short));
}

std::optional<BlockLayout> BlockLayout::make(const RewrittenSql& insert,
    const std::vector<InputType>& inputs, const BlockLimits& limits, std::size_t blobBytes)
{
    // Parameters are matched to markers by position alone, so the counts must be equal. The check
    // for empty also keeps perRow from being a zero divisor.
    if (inputs.empty() || inputs.size() != insert.markerPositions.size())
        return std::nullopt;
    BlockLayout layout;
    for (const InputType& described : inputs) {
        const std::optional<InputType> input = blockInput(described, blobBytes);
        QString type = input ? declaredType(*input) : QString();
        if (type.isEmpty())
            return std::nullopt;
        layout.types_.push_back(std::move(type));
        layout.rowRoom_ += messageRoom(*input);
        layout.inputs_.push_back(*input);
    }
    qsizetype from = 0;
    // The positions must ascend. "VALUES (?, ?)" has markers at 8 and 11 and gives three segments,
    // "VALUES (", ", " and ")": one more than there are markers.
    for (const qsizetype at : insert.markerPositions) {
        layout.segments_.push_back(insert.text.mid(from, at - from));
        from = at + 1;
    }
    layout.segments_.push_back(insert.text.mid(from));

    const int perRow = static_cast<int>(layout.inputs_.size());
    // One parameter is kept back for N: with a limit of 100 and 3 inputs, 99 / 3 allows 33 rows.
    int rows = std::min({ limits.rows, (limits.params - 1) / perRow,
        static_cast<int>(limits.messageBytes / layout.rowRoom_) });
    // The text grows with every row; the rows stop where it would pass its
    // limit. Each row adds its declarations, its INSERT and two separators.
    qsizetype length = layout.text(0).size();
    // Each row is measured by itself, since the row number is part of its names and row 10 is
    // longer than row 9.
    for (int row = 0; row < rows; ++row) {
        length += layout.declarations(row).size() + layout.body(row).size() + 4;
        if (length > limits.textBytes) {
            rows = row;
            break;
        }
    }
    // Also catches limits that leave no row at all.
    if (rows < 2)
        return std::nullopt;
    layout.rows_ = rows;
    return layout;
}

// Describes N, which text declares after the parameters of all rows, so its value has to be bound
// last.
InputType BlockLayout::countInput()
{
    return InputType { SQL_LONG, 0, 0, sizeof(ISC_LONG) };
}

// For row 2 this gives "P2_0 INTEGER = ?, P2_1 ...". body refers to the same names, so the two
// must change together.
QString BlockLayout::declarations(int row) const
{
    QString text;
    for (std::size_t i = 0; i < types_.size(); ++i) {
        if (i > 0)
            text += QLatin1String(", ");
        text += QStringLiteral("P%1_%2 ").arg(row).arg(i) + types_[i] + QLatin1String(" = ?");
    }
    return text;
}

QString BlockLayout::body(int row) const
{
    // Rows count from 0, so with N = 3 only rows 0, 1 and 2 are inserted and one block text also
    // serves a batch that is not full. arg is applied before the segment is added, so a % in the
    // INSERT itself stays untouched.
    QString text = QStringLiteral("IF (N > %1) THEN\n").arg(row) + segments_.front();
    for (std::size_t i = 1; i < segments_.size(); ++i)
        text += QStringLiteral(":P%1_%2").arg(row).arg(i - 1) + segments_[i];
    return text;
}

// Takes the row count as an argument because make measures text(0), the bare frame with N alone,
// before rows_ is set.
QString BlockLayout::text(int rows) const
{
    QString text = QStringLiteral("EXECUTE BLOCK (\n");
    for (int row = 0; row < rows; ++row)
        text += declarations(row) + QLatin1String(",\n");
    text += QLatin1String("N INTEGER = ?\n)\nAS\nBEGIN\n");
    for (int row = 0; row < rows; ++row)
        text += body(row) + QLatin1String(";\n");
    text += QLatin1String("END");
    return text;
}

} // namespace db::detail
