// Generator synchronisation on generators the fixture shop does not have.

#include "tests/support/Server.h"
#include "tests/support/TransferHarness.h"

#include <gtest/gtest.h>

using namespace transfertest;

namespace {

// Names come from a CHAR(31) system column and keep its blanks.
QString padded(const QString& name)
{
    return testsupport::paddedGeneratorName(name);
}

TEST(SetGenerators, AdvancesEachMatchingNewGeneratorByTheOldValue)
{
    TransferSetup setup("CREATE SEQUENCE GEN_A; SET GENERATOR GEN_A TO 1500;"
                        "CREATE SEQUENCE GENXB; SET GENERATOR GENXB TO 5;"
                        "CREATE SEQUENCE XGEN_C; SET GENERATOR XGEN_C TO 99;"
                        "CREATE SEQUENCE GEN_NEG; SET GENERATOR GEN_NEG TO -7;"
                        "CREATE SEQUENCE GEN_ZERO;",
        "CREATE SEQUENCE GEN_A; CREATE SEQUENCE GENXB; SET GENERATOR GENXB TO 10;"
        "CREATE SEQUENCE XGEN_C; CREATE SEQUENCE GEN_NEG;"
        "SET GENERATOR GEN_NEG TO 3; CREATE SEQUENCE GEN_ZERO;"
        "SET GENERATOR GEN_ZERO TO 8; CREATE SEQUENCE GEN_ONLYNEW;"
        "SET GENERATOR GEN_ONLYNEW TO 4;");
    setup.startTransactions();
    setup.transfer.SetGenerators();
    setup.commitTransactions();

    EXPECT_EQ(generatorValues(setup.newFile),
        (std::map<QString, std::int64_t> { { "GEN_A", 1500 }, { "GENXB", 15 }, { "XGEN_C", 0 },
            { "GEN_NEG", -4 }, { "GEN_ZERO", 8 }, { "GEN_ONLYNEW", 4 } }));
    EXPECT_EQ(setup.log.lines,
        (std::vector<LogLine> { { "Установка значений генераторов ", 0 },
            { "Установка " + padded("GEN_A"), 1 }, { "Установка " + padded("GENXB"), 1 },
            { "Установка " + padded("GEN_NEG"), 1 }, { "Установка " + padded("GEN_ZERO"), 1 },
            { "ОК", 1 } }));
}

TEST(SetGenerators, WithoutMatchingGeneratorsWritesItsTwoLines)
{
    TransferSetup setup(
        "CREATE SEQUENCE SEQ_A; SET GENERATOR SEQ_A TO 5;", "CREATE SEQUENCE SEQ_A;");
    setup.startTransactions();
    setup.transfer.SetGenerators();
    setup.commitTransactions();
    EXPECT_EQ(setup.log.lines,
        (std::vector<LogLine> { { "Установка значений генераторов ", 0 }, { "ОК", 1 } }));
    EXPECT_EQ(generatorValues(setup.newFile).at("SEQ_A"), 0);
}

// A name is written exactly as stored: "GEN_abc" is another generator than
// GEN_ABC, and a Cyrillic name passes as it is.
TEST(SetGenerators, NamesTheGeneratorExactlyAsStored)
{
    TransferSetup setup("CREATE SEQUENCE \"GEN_abc\"; SET GENERATOR \"GEN_abc\" TO 500;"
                        "CREATE SEQUENCE GEN_ABC; SET GENERATOR GEN_ABC TO 20;"
                        "CREATE SEQUENCE \"GEN_Товар\"; SET GENERATOR \"GEN_Товар\" TO 9;",
        "CREATE SEQUENCE \"GEN_abc\"; CREATE SEQUENCE GEN_ABC; SET GENERATOR GEN_ABC TO 7;"
        "CREATE SEQUENCE \"GEN_Товар\";");
    setup.startTransactions();
    setup.transfer.SetGenerators();
    setup.commitTransactions();

    EXPECT_EQ(generatorValues(setup.newFile),
        (std::map<QString, std::int64_t> {
            { "GEN_abc", 500 }, { "GEN_ABC", 27 }, { "GEN_Товар", 9 } }));
}

// The new values belong to the run's transaction: no other connection sees
// them before its commit, and its rollback, or the end of the program while
// it is open, leaves every generator as it was.
TEST(SetGenerators, AdvancesInsideTheWritingTransaction)
{
    TransferSetup setup("CREATE SEQUENCE GEN_A; SET GENERATOR GEN_A TO 1500;"
                        "CREATE SEQUENCE GEN_B; SET GENERATOR GEN_B TO 7;",
        "CREATE SEQUENCE GEN_A; SET GENERATOR GEN_A TO 10; CREATE SEQUENCE GEN_B;");
    const auto before = generatorValues(setup.newFile);
    setup.startTransactions();
    setup.transfer.SetGenerators();
    EXPECT_EQ(generatorValues(setup.newFile), before);

    setup.run.trNewWriting.Rollback();
    setup.run.trOldReading.Commit();
    EXPECT_EQ(generatorValues(setup.newFile), before);

    setup.startTransactions();
    setup.transfer.SetGenerators();
    setup.commitTransactions();
    EXPECT_EQ(generatorValues(setup.newFile),
        (std::map<QString, std::int64_t> { { "GEN_A", 1510 }, { "GEN_B", 7 } }));
}

// GEN_ID would wrap round to a negative value; the step refuses instead.
TEST(SetGenerators, RefusesASumBeyondBigint)
{
    TransferSetup setup("CREATE SEQUENCE GEN_A; SET GENERATOR GEN_A TO 9223372036854775800;",
        "CREATE SEQUENCE GEN_A; SET GENERATOR GEN_A TO 100;");
    setup.startTransactions();
    EXPECT_THROW(setup.transfer.SetGenerators(), std::runtime_error);
    EXPECT_EQ(setup.log.lines.back().text, "Установка " + padded("GEN_A"));
    setup.run.trNewWriting.Rollback();
    setup.run.trOldReading.Commit();
    EXPECT_EQ(generatorValues(setup.newFile).at("GEN_A"), 100);
}

} // namespace
