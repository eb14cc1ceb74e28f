#pragma once

#include "db/Field.h"
#include "db/Sql.h"
#include "db/Value.h"
#include "transfer/DocumentState.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

// What the run does, as data: the steps in their order, the table each
// writes, its log texts, its INSERT text, each column with the way its old
// value is read, and the corrections with what each does to a value. The
// steps execute this description, in its order; the check and the
// verification read it. A rule of the copy is written here and nowhere
// else.
namespace transfer {

// How a step reads an old value for its parameter.
enum class ReadMode {
    Typed,         // the value in its own type; NULL stays NULL
    Text,          // as text: NULL reads as empty text, which a non-text column takes as NULL
    Integer,       // as a 32-bit integer: NULL reads as 0, a larger number is an error
    DocumentState, // the document state rule, from the state and the date of the row
};

struct ColumnCopy {
    const char* oldColumn;
    const char* param;
    const char* newColumn;
    ReadMode mode;
};

// The row of the new table as one correction statement meets it.
using CorrectedRow = QHash<QString, db::Value>;

// One UPDATE of a correction: its text and what it makes of the one column
// it rewrites, from the row as the statements before it left it.
struct CorrectionStatement {
    const char* firstLine;
    const char* secondLine;
    const char* column;
    const char* condition; // the column its condition reads
    db::Value (*effect)(const CorrectedRow& row);
};

enum class StepKind {
    Users,
    Generic,
    Groups,
    Goods,
    Documents,
    GoodsCorrection,
    SettlementCorrection,
    Generators,
};

// A column that names another row of the same table (a group's parent),
// guarded by a key the step drops before its rows and re-creates after
// them. The server may keep a dropped key in force until the commit, so a
// row whose referenced row has not gone in yet is written without the
// reference, and the reference is set once every row is in: the key then
// holds at every statement, whatever order the old table gives.
struct SelfReference {
    const char* param;       // the referencing column's parameter
    const char* keyParam;    // the parameter of the key it references
    QStringList updateLines; // sets one row's reference, by both parameters
    QString dropKey;
    QString addKey;
};

struct CopyStep {
    StepKind kind;
    const char* table;   // the table it writes; the generators step writes none
    const char* heading; // its level-0 line; a generic copy's is followed by the table
    const char*
        action; // its action in the window's action list; nullptr for MoveTable/SetGenerators
    const char* rowLinePrefix; // the level-1 line of each row, before rowLineColumn's text
    const char* rowLineColumn;
    QStringList insertLines;         // empty for a generic copy
    std::vector<ColumnCopy> columns; // a generic copy's come from the old result, Typed
    std::vector<CorrectionStatement> corrections;
    const char* stepLine; // level-1 line a correction writes before its statements
    std::optional<SelfReference> selfReference = std::nullopt;
};

// In the run's order.
const std::vector<CopyStep>& copySteps();
// The tables the run copies rows into, in its order.
QStringList copiedTables();
// The step that copies rows into the table; nullptr when none does.
const CopyStep* copyStepOf(const QString& table);
const CopyStep& stepOfKind(StepKind kind);
// The tables of the new database the step puts rows into; none for a step
// that only rewrites rows or writes generators.
QStringList tablesWrittenBy(const CopyStep& step);
// The correction statements that rewrite the table after its copy, in order.
std::vector<const CorrectionStatement*> correctionsOf(const QString& table);

// The SELECT that reads a table of the old database whole.
QString tableSelect(const QString& table);
// What a step reads from the old database first, whole: its table, or the
// generators' names; empty for a step that reads nothing there.
QString readingSelect(const CopyStep& step);

// One old value read in the mode; the document state rule is sentValue's.
db::Value readAs(const db::Field& field, ReadMode mode);

// The value a column's parameter is given for the current old row. field
// looks up an old column by name (as the step looks it up); today is asked
// only by the document state rule.
template <typename FieldOf, typename Today>
db::Value sentValue(const ColumnCopy& column, FieldOf&& field, Today&& today)
{
    const db::Field value = field(column.oldColumn);
    if (column.mode != ReadMode::DocumentState)
        return readAs(value, column.mode);
    // An old document left in state 0 (or NULL) is taken as finished.
    if (isOldDocument(field("FDATE").AsDate(), today()) && value.AsInteger() == 0)
        return db::Value(std::int32_t { 1 });
    return value.AsVariant();
}

// The value as a whole number, when it is one (a decimal of scale 0 too).
std::optional<std::int64_t> wholeNumber(const db::Value& value);

// Gives the parameter the value in the column's mode.
void setSent(db::Param param, const db::Value& value, ReadMode mode);

// The user step: its grant and the settings it stores through
// PUSERSCONFIG_EDITCONFIG, name and value, from the user's old row.
inline const char* const grantedRole = "RUSER";
inline const char* const settingsProcedure = "PUSERSCONFIG_EDITCONFIG";
// Where the procedure keeps them: one row per user and setting name.
inline const char* const settingsTable = "TUSERSCONFIG";
template <typename FieldOf>
std::vector<std::pair<QString, QString>> userSettings(FieldOf&& field);

// The generators step: the old generators it reads and the statement that
// reads one's value (the name as the reading gives it, padded).
inline const char* const generatorNamesSelect
    = "SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS  WHERE RDB$GENERATOR_NAME LIKE 'GEN_%'";
QString generatorValueSelect(const QString& quotedName);

} // namespace transfer

#include "transfer/UserSettings.h"

namespace transfer {

// A flag text shorter than its layout gives no setting for the positions
// past its end: the new application's default applies there, and no
// character is made up for them.
template <typename FieldOf>
std::vector<std::pair<QString, QString>> userSettings(FieldOf&& field)
{
    std::array<QString, flagColumnNames.size()> flags;
    for (std::size_t i = 0; i < flags.size(); ++i)
        flags[i] = field(flagColumnNames[i]).AsString();
    std::vector<std::pair<QString, QString>> settings;
    for (const FlagSetting& setting : flagSettings) {
        const QString& text = flags[setting.column];
        if (setting.position <= text.size())
            settings.emplace_back(QLatin1String(setting.name), text.mid(setting.position - 1, 1));
    }
    settings.emplace_back(QStringLiteral("edDiscount"), field("FDISCOUNT").AsString());
    return settings;
}

} // namespace transfer
