/*
 * Checks the code page 1251 conversion in both directions: each byte must decode to a character of
 * its own and encode back to itself. Two independent sources back the table, the C library's
 * converter where iconv.h exists and a short list written by hand. The last test covers text that
 * cannot be encoded.
 */
#include "db/Error.h"
#include "db/Win1251.h"
#include "tests/db/statement_fixture.h"

#include <gtest/gtest.h>

#include <set>

#if __has_include(<iconv.h>)
#include <iconv.h>
#endif

TEST(Win1251, AllByteValuesRoundTripThroughDistinctCharacters)
{
    QByteArray all(256, '\0');
    for (int byte = 0; byte < 256; ++byte)
        all[byte] = static_cast<char>(byte);
    const QString text = db::decodeWin1251(all);
    ASSERT_EQ(text.size(), 256);
    // A set drops duplicates, so a size of 256 means no two bytes share a character; otherwise
    // encoding could not tell which byte to give back.
    EXPECT_EQ(std::set<char16_t>(text.utf16(), text.utf16() + text.size()).size(), 256u);
    EXPECT_EQ(db::encodeWin1251(text), all);
}

#if __has_include(<iconv.h>)
// The C library's converter for one byte; the byte's own value where the
// converter defines nothing for it.
static char16_t iconvCharacter(unsigned char byte)
{
    // Naming the byte order keeps iconv from writing a byte order mark, which would take the two
    // bytes of output. They are read back as char16_t, which relies on a little-endian machine.
    const iconv_t converter = iconv_open("UTF-16LE", "WINDOWS-1251");
    EXPECT_NE(converter, reinterpret_cast<iconv_t>(-1));
    char input = static_cast<char>(byte);
    char16_t output = 0;
    char* in = &input;
    size_t inLeft = 1;
    char* out = reinterpret_cast<char*>(&output);
    size_t outLeft = sizeof output;
    const size_t result = iconv(converter, &in, &inLeft, &out, &outLeft);
    iconv_close(converter);
    return result == static_cast<size_t>(-1) || outLeft != 0 ? char16_t(byte) : output;
}

TEST(Win1251, TableMatchesTheCLibraryConverterForEveryByte)
{
    for (int byte = 0; byte < 256; ++byte) {
        const QString decoded = db::decodeWin1251(QByteArray(1, static_cast<char>(byte)));
        ASSERT_EQ(decoded.size(), 1);
        EXPECT_EQ(decoded[0].unicode(), iconvCharacter(static_cast<unsigned char>(byte))) << byte;
    }
}
#endif

TEST(Win1251, KnownCharacters)
{
    struct Case {
        unsigned char byte;
        char16_t character;
    };
    const Case cases[] {
        { 0x41, u'A' }, { 0xC0, u'\u0410' }, { 0xFF, u'\u044F' }, { 0xA8, u'\u0401' },
        { 0xB8, u'\u0451' }, { 0x88, u'\u20AC' }, { 0xB9, u'\u2116' }, { 0x80, u'\u0402' },
        { 0x98, u'\u0098' }, // undefined in the code page: kept as its own byte value
    };
    for (const Case& c : cases) {
        const QByteArray byte(1, static_cast<char>(c.byte));
        EXPECT_EQ(db::decodeWin1251(byte), QString(QChar(c.character))) << int(c.byte);
        EXPECT_EQ(db::encodeWin1251(QString(QChar(c.character))), byte) << int(c.byte);
    }
}

TEST(Win1251, CharacterOutsideTheCodePageFailsNamingIt)
{
    struct Case {
        QString text;
        QString message;
    };
    // U+0081 fails although byte 0x81 is in use, because that byte stands for another character.
    // U+1F600 takes two UTF-16 units in a QString, and the message must name the whole code point,
    // not its first half.
    const Case cases[] {
        { QString::fromUtf8("Товар 中"), "Character U+4E2D cannot be stored in code page 1251" },
        { QString::fromUtf8("caf\u00e9"), "Character U+00E9 cannot be stored in code page 1251" },
        { QString(QChar(0x0081)), "Character U+0081 cannot be stored in code page 1251" },
        { QString::fromUtf8("x\U0001F600"),
            "Character U+1F600 cannot be stored in code page 1251" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(dbtest::errorOf([&] { db::encodeWin1251(c.text); }), c.message);
}
