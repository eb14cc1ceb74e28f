// Generator synchronisation on generators the fixture shop does not have.

#include "tests/transfer/TransferHarness.h"

#include <gtest/gtest.h>

using namespace transfertest;

namespace {

// Names come from a CHAR(31) system column and keep its blanks.
QString padded(const QString& name) { return name.leftJustified(31); }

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
        (std::map<QString, std::int64_t> { { "GEN_abc", 500 }, { "GEN_ABC", 27 },
            { "GEN_Товар", 9 } }));
}

} // namespace
