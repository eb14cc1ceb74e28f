#include "tests/db/statement_fixture.h"

#include "db/Error.h"
#include "tests/db/connection_helpers.h"

namespace dbtest {

OpenDatabase::OpenDatabase(const QString& script)
    : file(script)
    , transaction(database, {"read_committed", "no_rec_version", "nowait"},
                  db::DefaultAction::Rollback)
{
    connectTo(database, file);
    transaction.StartTransaction();
}

QString errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const db::Error& error) {
        return error.message();
    }
    return {};
}

} // namespace dbtest
