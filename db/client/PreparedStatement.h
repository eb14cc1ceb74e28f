#pragma once

#include "db/Statement.h"
#include "db/client/ParamSlot.h"
#include "db/client/Sqlda.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <ibase.h>

#include <memory>
#include <vector>

namespace db::detail {

// A statement prepared on the server, with its descriptors. Freed on the
// server (DSQL_drop) when it goes.
struct PreparedStatement {
    PreparedStatement() = default;
    ~PreparedStatement();
    PreparedStatement(const PreparedStatement&) = delete;
    PreparedStatement& operator=(const PreparedStatement&) = delete;

    bool returnsRows() const
    {
        return type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd;
    }

    isc_stmt_handle handle = 0;
    QStringList lines; // the text as it was when prepared
    int type = 0;      // isc_info_sql_stmt_*
    PreparedInputs inputs;
    Sqlda input;
    Sqlda output;
    RowBuffer row;
    std::vector<ResultColumn> columns;
    // A SELECT read with its short blobs cast to text (Query): the columns
    // as the text itself describes them and, for each, the output holding
    // its value and, for a blob, the output holding the blob itself when it
    // is too long for the text (-1 for any other column).
    std::vector<ResultColumn> shownColumns;
    std::vector<int> valueOutput;
    std::vector<int> blobOutput;
    bool folded() const { return !valueOutput.empty(); }

    std::vector<std::unique_ptr<ParamSlot>> params; // in order of first marker
    QHash<QString, ParamSlot*> paramsByName;        // upper-cased unless quoted
};

// The length to give the client's prepare for the text: the call takes it as
// a 16-bit number, and 0 makes it read up to the first NUL, the only way to
// pass a longer text. A longer text that holds a NUL would be cut there, so
// it is refused (Error).
unsigned short wholeTextLength(const QByteArray& text);

} // namespace db::detail
