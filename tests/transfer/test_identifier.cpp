// The names from the old database that may enter a statement's text.

#include "transfer/Identifier.h"
#include "tests/support/QtPrinting.h"

#include <gtest/gtest.h>

namespace {

// Checks which names the transfer accepts as plain identifiers and how it quotes them: a table of
// names goes through isRegularIdentifier, then three accepted names go through
// delimitedIdentifier. Blanks are tolerated only as padding after a name, not before it, inside it
// or alone.
struct NameCase {
    QString name;
    bool regular;
};

const NameCase nameCases[] = {
    { "ADMIN", true },
    { "kassir1", true },
    { "manager$", true },
    { "sklad_2", true },
    { "Иванов", true },
    { "GEN_TUSERS_ID                  ", true }, // padded as a CHAR column holds it
    { "", false },
    { "   ", false },
    { "1user", false },
    { "_user", false },
    { "$user", false },
    { " user", false },
    { "a b", false },
    { "a,b", false },
    { "a\"b", false },
    { "a'b", false },
    { "a;DROP", false },
    { "a)", false },
    { "a-b", false },
    { "a\tb", false },
    { "user\t", false },
};

TEST(RegularIdentifier, AcceptsOnlyLettersDigitsDollarAndUnderscore)
{
    for (const NameCase& c : nameCases)
        EXPECT_EQ(transfer::isRegularIdentifier(c.name), c.regular)
            << '"' << c.name.toStdString() << '"';
}

TEST(RegularIdentifier, DelimitsAsTheServerReadsItUnquoted)
{
    // The padding is dropped and ASCII letters are raised before quoting, so kassir1 with two
    // blanks gives KASSIR1 in quotes.
    EXPECT_EQ(transfer::delimitedIdentifier("kassir1  "), "\"KASSIR1\"");
    EXPECT_EQ(transfer::delimitedIdentifier("ADMIN"), "\"ADMIN\"");
    // Cyrillic letters keep their case.
    EXPECT_EQ(transfer::delimitedIdentifier("Иван$_9"), "\"Иван$_9\"");
}

} // namespace
