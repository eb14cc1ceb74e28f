#pragma once

#include "transfer/CopyDescription.h"
#include "transfer/Transfer.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <vector>

namespace transfer {

// One value of a copied row that the new database holds otherwise than the
// run sent it.
struct ValueDifference {
    QString table;
    QString key;    // the row's FID, or "#n" (its place) in a table without one
    QString column; // the new column
    QString sent;   // the value as the run sends it, as text; "NULL" for NULL
    QString stored; // the value the new database holds, as text
};

// Which written columns a comparison reads back: only those the server may
// store otherwise than sent, or every one. A column is stored as sent when
// the new database has no trigger and its table held no row before the
// transaction's (both asked of the server), the new column has the old
// column's type, and the step reads the old value in a way that keeps it
// (in its own type; a text column's or an exact number's as text; an
// integer column's whole number as an integer).
enum class ReadBack { Changeable, Every };

// Values the server accepted but changed: the rows the copy step of `table`
// has just written into the new database, read through the run's writing
// transaction, against what the step sends for the old rows, read through
// the reading transaction. The corrections made after the copy are not
// looked at. Both ways of reading back find the same.
std::vector<ValueDifference> silentChanges(const QString& table, TransferObjects objects,
    QDate today, ReadBack readBack = ReadBack::Changeable);

// Whether a stored value stands for the value sent into its column: numbers
// by their value whatever their types, a time stamp and a date when the time
// is midnight, texts exactly (trailing blanks aside in a CHAR column).
bool sameMeaning(const db::Value& sent, const db::Value& stored, bool charColumn);

// The value as text for a report; "NULL" for NULL.
QString shownValue(const db::Value& value);

// Where a comparison reads the two databases.
struct ComparedDatabases {
    db::Database& dbOld;
    db::Transaction& trOld;
    db::Database& dbNew;
    db::Transaction& trNew;
};

// One copied table of the new database against what the run makes of the
// old rows.
struct TableComparison {
    QString table;
    qint64 oldRows = 0;
    qint64 newRows = 0;
    int columnsChecked = 0;
    QStringList differences; // what differs: a column with its first key, keys missing or extra
    std::vector<ValueDifference> values;
};

// After a run: every written column as the run sends it, the corrections
// applied, against the committed rows. A value the server converts on insert
// is taken as it converts it (the server is asked); a column the run leaves
// alone is expected at its default. today is the day of the run.
TableComparison verifyCopiedTable(const CopyStep& step, ComparedDatabases databases, QDate today);

// The new columns that refuse what a step sends for the old row of a key,
// each value asked of the server as its column's type would take it; empty
// when each is taken (the refusal was the row's, not a value's) or the old
// row is gone. A table's columns and each column's conversion are asked
// for once, however many rows are asked about, in the transactions given,
// which stay active while it is used. today is the day of the run.
class RefusedColumns {
public:
    RefusedColumns(ComparedDatabases databases, QDate today);
    ~RefusedColumns();
    RefusedColumns(const RefusedColumns&) = delete;
    RefusedColumns& operator=(const RefusedColumns&) = delete;

    QStringList of(const CopyStep& step, std::int64_t key);

private:
    struct Table;
    ComparedDatabases databases_;
    QDate today_;
    std::map<QString, std::unique_ptr<Table>> tables_;
};

// After a run: each user's settings as the user step stores them, the role
// grant of each login, and each generator at least at the old one's value.
TableComparison verifyUserSettings(ComparedDatabases databases);
TableComparison verifyRoleGrants(ComparedDatabases databases);
TableComparison verifyGenerators(ComparedDatabases databases);

} // namespace transfer
