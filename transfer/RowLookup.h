#pragma once

#include "db/Query.h"
#include "db/Sql.h"

#include <QString>
#include <QStringList>

#include <initializer_list>
#include <vector>

namespace transfer {

// The old row's fields and the executor's parameters of a step that copies
// rows column by column with one INSERT text. The first row looks each name
// up, failing where a name is missing; the rows after it take the same
// columns and parameters by position, since neither the
// old result nor the prepared INSERT changes between rows. Names are the
// step's own literals, known by their address.
class RowLookup {
public:
    RowLookup(const db::Query& qry, db::Sql& sql);

    // Sets the executor's text at the first row only. The text stays and the
    // INSERT stays prepared with it; every row sets all its parameters.
    void setLines(const QStringList& lines);
    db::Field field(const char* name);
    db::Param param(const char* name);

private:
    struct FoundField {
        const char* name;
        int index;
    };
    struct FoundParam {
        const char* name;
        db::Param param;
    };

    const db::Query& qry_;
    db::Sql& sql_;
    bool linesSet_ = false;
    std::vector<FoundField> fields_;
    std::vector<FoundParam> params_;
};

} // namespace transfer
