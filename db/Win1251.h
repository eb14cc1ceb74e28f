#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace db {

// Text crosses the connection as code page 1251. The mapping is a bijection
// of all 256 byte values onto 256 characters, so every byte that a WIN1251
// or NONE column holds comes back unchanged after a decode and an encode
// (the byte 0x98, which the code page leaves undefined, maps to U+0098).
QString decodeWin1251(QByteArrayView bytes);

// Characters outside the code page cannot be stored: they raise db::Error
// naming the character.
QByteArray encodeWin1251(QStringView text);
// The same into `to`, whose memory is reused: no allocation once it has
// held a text as long. On an error `to` holds no meaningful bytes.
void encodeWin1251(QStringView text, QByteArray& to);

} // namespace db
