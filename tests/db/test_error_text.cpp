#include "db/Sql.h"
#include "tests/support/CaseName.h"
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

struct NamingCase {
    const char* name;
    const char* statement;
    QStringList lines; // the message's lines, in the order the operator reads them
};

void PrintTo(const NamingCase& c, std::ostream* out)
{
    *out << c.name;
}

class MissingObject : public ::testing::TestWithParam<NamingCase> { };

// The server puts a generic line ("invalid request BLR at offset",
// "Dynamic SQL Error") before the one that names what is missing; the name
// must come first, every line kept.
TEST_P(MissingObject, MessageNamesItFirst)
{
    dbtest::OpenDatabase db;
    db::Sql sql(db.database, db.transaction, "sqlTest");
    sql.SQL().Add(GetParam().statement);
    const QString message = dbtest::errorOf([&] { sql.ExecQuery(); });
    EXPECT_EQ(message.split("\r\n"), GetParam().lines) << message.toStdString();
}

const NamingCase namingCases[] = {
    { "Generator", "SELECT GEN_ID(GEN_MISSING, 1) FROM RDB$DATABASE",
        { "generator GEN_MISSING is not defined", "invalid request BLR at offset 54" } },
    { "Table", "INSERT INTO TMISSING (A) VALUES (1)",
        { "Table unknown", "TMISSING", "Dynamic SQL Error", "SQL error code = -204",
            "At line 1, column 13" } },
    { "Procedure", "EXECUTE PROCEDURE PMISSING",
        { "Procedure unknown", "PMISSING", "Dynamic SQL Error", "SQL error code = -204" } },
    // Any other message keeps the server's order.
    { "ColumnLeftAsItIs", "SELECT * FROM RDB$DATABASE WHERE X = 1",
        { "Dynamic SQL Error", "SQL error code = -206", "Column unknown", "X",
            "At line 1, column 34" } },
};

INSTANTIATE_TEST_SUITE_P(
    Cases, MissingObject, ::testing::ValuesIn(namingCases), testsupport::NameField());

} // namespace
