#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace db {

// The statement text as sent to the server, with every parameter marker
// replaced by "?", and the parameter names in marker order.
struct RewrittenSql {
    QString text;
    QStringList markerNames; // one per "?", upper-cased unless quoted; empty for a bare "?"
    std::vector<qsizetype> markerPositions; // index in text of each marker's "?"
};

// Turns ":NAME" and ':"Name"' markers into "?" outside string literals,
// quoted identifiers, /* */ comments and -- line comments. A name is letters,
// digits, "_" and "$"; unquoted names are upper-cased. A repeated name
// appears once per marker in markerNames and takes one value. A "?" already
// in the text stays, as a marker without a name.
RewrittenSql rewriteParamMarkers(const QString& sql);

} // namespace db
