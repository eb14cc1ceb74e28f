/*
 * Fills a buffer with a marker byte, wipes four bytes in its middle and compares it whole.
 */
#include "db/SecretBytes.h"

#include <gtest/gtest.h>

#include <array>

TEST(SecretBytes, WipeZeroesExactlyTheRangeGiven)
{
    std::array<unsigned char, 8> bytes;
    bytes.fill(0xA5);
    db::wipeMemory(bytes.data() + 2, 4);
    const std::array<unsigned char, 8> expected { 0xA5, 0xA5, 0, 0, 0, 0, 0xA5, 0xA5 };
    EXPECT_EQ(bytes, expected);
}
