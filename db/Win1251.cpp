#include "db/Win1251.h"

#include "db/Error.h"

#include <iconv.h>

#include <array>
#include <memory>
#include <stdexcept>

namespace db {
namespace {

struct CodePage {
    std::array<char16_t, 256> characters{}; // byte -> character
    std::array<unsigned char, 0x10000> bytes{}; // character -> byte; 0 = none but for U+0000
};

// glibc's CP1251 for one byte; the byte itself as a Latin-1 code point where
// the code page defines nothing (only 0x98), so that every byte has a
// character of its own.
char16_t decodeByte(iconv_t converter, unsigned char byte)
{
    char input = static_cast<char>(byte);
    char16_t output = 0;
    char* in = &input;
    size_t inLeft = 1;
    char* out = reinterpret_cast<char*>(&output);
    size_t outLeft = sizeof output;
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    if (iconv(converter, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1) || outLeft != 0)
        return byte;
    return output;
}

std::unique_ptr<const CodePage> buildCodePage()
{
    const iconv_t converter = iconv_open("UTF-16LE", "CP1251");
    if (converter == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error("the C library offers no CP1251 converter");
    auto page = std::make_unique<CodePage>();
    for (int byte = 0; byte < 256; ++byte) {
        const char16_t character = decodeByte(converter, static_cast<unsigned char>(byte));
        page->characters[static_cast<std::size_t>(byte)] = character;
        page->bytes[character] = static_cast<unsigned char>(byte);
    }
    iconv_close(converter);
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
    const auto& bytes = codePage().bytes;
    QByteArray encoded(text.size(), Qt::Uninitialized);
    char* out = encoded.data();
    for (qsizetype index = 0; index < text.size(); ++index) {
        const char16_t character = text[index].unicode();
        const unsigned char byte = bytes[character];
        if (byte == 0 && character != 0)
            throwNotInCodePage(codePointAt(text, index));
        *out++ = static_cast<char>(byte);
    }
    return encoded;
}

} // namespace db
