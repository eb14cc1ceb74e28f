#include "db/Sql.h"
#include "tests/db/statement_fixture.h"

#include <gtest/gtest.h>

namespace {

// A shop's own procedures raise exceptions with Russian texts, which reach
// the client in the connection's character set; the operator must read them.
TEST(ErrorText, CyrillicExceptionTextReachesTheMessageIntact)
{
    dbtest::OpenDatabase db(QString::fromUtf8("CREATE EXCEPTION E_REFUSED 'Запись отклонена';\n"));
    db::Sql sql(db.database, db.transaction, "sqlTest");
    sql.SQL().Add("EXECUTE BLOCK AS BEGIN EXCEPTION E_REFUSED; END");
    const QString message = dbtest::errorOf([&] { sql.ExecQuery(); });
    EXPECT_TRUE(message.contains(QString::fromUtf8("Запись отклонена"))) << message.toStdString();
    EXPECT_TRUE(message.contains("E_REFUSED"));
    EXPECT_TRUE(message.contains("\r\n"));
}

} // namespace
