#include "db/Win1251.h"

#include "db/Error.h"

#include <array>
#include <memory>

namespace db {
namespace {

// The upper half of code page 1251, byte 0x80 first; the lower half is
// ASCII. 0x98, which the code page leaves undefined, is kept as its own
// byte value U+0098, so that every byte has a character of its own. The
// same bijection as the C library's CP1251 converter where that exists,
// written out so that no platform needs one.
constexpr std::array<char16_t, 128> upperHalf {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 0x80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 0x88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 0x90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 0x98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // 0xA0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // 0xA8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // 0xB0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // 0xB8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, // 0xC0
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, // 0xC8
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, // 0xD0
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, // 0xD8
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, // 0xE0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, // 0xE8
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, // 0xF0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F, // 0xF8
};

struct CodePage {
    std::array<char16_t, 256> characters {};     // byte -> character
    std::array<unsigned char, 0x10000> bytes {}; // character -> byte; 0 = none but for U+0000
};

std::unique_ptr<const CodePage> buildCodePage()
{
    auto page = std::make_unique<CodePage>();
    for (int byte = 0; byte < 256; ++byte) {
        const auto index = static_cast<std::size_t>(byte);
        const char16_t character
            = byte < 0x80 ? static_cast<char16_t>(byte) : upperHalf[index - 0x80];
        page->characters[index] = character;
        page->bytes[character] = static_cast<unsigned char>(byte);
    }
    return page;
}

const CodePage& codePage()
{
    static const std::unique_ptr<const CodePage> page = buildCodePage();
    return *page;
}

[[noreturn]] void throwNotInCodePage(char32_t character)
{
    const QString code = QString::number(static_cast<uint>(character), 16).toUpper();
    throw Error(QStringLiteral("Character U+%1 cannot be stored in code page 1251")
                    .arg(code.rightJustified(4, QLatin1Char('0'))));
}

// The whole code point at a position, joining a surrogate pair, for the
// message about it.
char32_t codePointAt(QStringView text, qsizetype index)
{
    const QChar first = text[index];
    if (first.isHighSurrogate() && index + 1 < text.size() && text[index + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(first, text[index + 1]);
    return first.unicode();
}

} // namespace

QString decodeWin1251(QByteArrayView bytes)
{
    const auto& characters = codePage().characters;
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (const char byte : bytes)
        *out++ = characters[static_cast<unsigned char>(byte)];
    return text;
}

QByteArray encodeWin1251(QStringView text)
{
    QByteArray encoded;
    encodeWin1251(text, encoded);
    return encoded;
}

void encodeWin1251(QStringView text, QByteArray& to)
{
    const auto& bytes = codePage().bytes;
    to.resize(text.size());
    char* out = to.data();
    for (qsizetype index = 0; index < text.size(); ++index) {
        const char16_t character = text[index].unicode();
        const unsigned char byte = bytes[character];
        if (byte == 0 && character != 0)
            throwNotInCodePage(codePointAt(text, index));
        *out++ = static_cast<char>(byte);
    }
}

} // namespace db
