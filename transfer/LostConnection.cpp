#include "transfer/LostConnection.h"

#include "db/Error.h"

#include <QString>

namespace transfer {

namespace {

// Already named: a line of ours leads the message.
bool named(const QString& message)
{
    return message.startsWith(QStringLiteral("Потеряно соединение с "));
}

QString lostLine(bool oldLost, bool newLost)
{
    if (oldLost && newLost)
        return QStringLiteral("Потеряно соединение с текущей и с новой БД.");
    if (oldLost)
        return QStringLiteral("Потеряно соединение с текущей БД.");
    return QStringLiteral("Потеряно соединение с новой БД.");
}

} // namespace

std::exception_ptr namingLostConnection(
    std::exception_ptr error, db::Database& dbOld, db::Database& dbNew)
{
    try {
        std::rethrow_exception(error);
    } catch (const db::Error& lost) {
        if (!db::isConnectionLost(lost) || named(lost.message()))
            return error;
        const bool oldLost = !dbOld.answers();
        // The connection the error came from may have answered again in
        // between; the new database's is the one a run writes through.
        const bool newLost = !dbNew.answers() || !oldLost;
        return std::make_exception_ptr(
            db::Error(lostLine(oldLost, newLost) + QStringLiteral("\r\n") + lost.message(),
                lost.gdsCode(), lost.sqlState()));
    } catch (...) {
        return error;
    }
}

void rethrowNamingLostConnection(db::Database& dbOld, db::Database& dbNew)
{
    std::rethrow_exception(namingLostConnection(std::current_exception(), dbOld, dbNew));
}

} // namespace transfer
