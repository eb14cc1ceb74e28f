// The settings-file reader on any file content: it opens the connection
// settings' key, reads the four values the program reads, and refuses
// what is not text only with its own error.

#include "settings/IniFileAccessor.h"
#include "db/Error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir root;
    static const QString file = [] {
        QDir(root.path()).mkpath(QStringLiteral("TRONEK"));
        return root.filePath(QStringLiteral("TRONEK/TRONEKv2.conf"));
    }();
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    out.write(reinterpret_cast<const char*>(data), qint64(size));
    out.close();

    IniFileAccessor settings(root.path());
    if (!settings.OpenKey(QStringLiteral("Software\\TRONEK\\TRONEKv2\\Connect"), false))
        std::abort();
    for (const char* name : { "Host", "Port", "Path", "Login" }) {
        const QString key = QString::fromLatin1(name);
        try {
            const QString value = settings.ReadString(key);
            if (value.contains(QChar(0)) || (!settings.ValueExists(key) && !value.isEmpty()))
                std::abort();
        } catch (const std::exception& error) {
            if (!db::messageOf(error).startsWith(QLatin1String("Invalid data type for")))
                std::abort();
        }
    }
    settings.CloseKey();
    return 0;
}
