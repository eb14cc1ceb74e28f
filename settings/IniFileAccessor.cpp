#include "settings/IniFileAccessor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringDecoder>

#include <optional>
#include <stdexcept>

namespace {

struct IniLocation {
    QString file;
    QString section;
};

// "Software\A\B\C" -> <root>/A/B.conf, section C; nullopt for a path too
// short to name a file and a section.
std::optional<IniLocation> locate(const QString& rootFolder, const QString& keyPath)
{
    if (rootFolder.isEmpty())
        return std::nullopt; // never fall back to the file system's root
    QStringList parts = keyPath.split(u'\\', Qt::SkipEmptyParts);
    if (!parts.isEmpty() && parts.first().compare(u"Software", Qt::CaseInsensitive) == 0)
        parts.removeFirst();
    if (parts.size() < 2)
        return std::nullopt;
    const QString section = parts.takeLast();
    const QString fileName = parts.takeLast() + QStringLiteral(".conf");
    parts.prepend(rootFolder);
    parts.append(fileName);
    return IniLocation { parts.join(u'/'), section };
}

bool createEmptyFile(const QString& path)
{
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    QFile file(path);
    // NewOnly makes the open fail when the file already exists, so its content is never truncated
    // here.
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
}

std::optional<QByteArray> readFile(const QString& path, bool canCreate)
{
    if (canCreate && !QFileInfo::exists(path) && !createEmptyFile(path))
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

QString lineName(QByteArrayView bytes)
{
    return QString::fromUtf8(bytes).trimmed().toLower();
}

QMap<QString, QByteArray> sectionValues(QByteArray content, const QString& section)
{
    // A byte order mark would otherwise stand before the "[" of a header on the first line and
    // hide that section.
    if (content.startsWith("\xEF\xBB\xBF"))
        content.remove(0, 3);
    QMap<QString, QByteArray> values;
    bool inSection = false;
    for (QByteArray line : content.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        const QByteArray trimmed = line.trimmed();
        if (trimmed.startsWith('[') && trimmed.endsWith(']')) {
            // Each header decides anew, so a section that appears twice contributes the lines of
            // both places.
            inSection = lineName(trimmed.mid(1, trimmed.size() - 2)) == section.toLower();
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (!inSection || equals < 0 || trimmed.startsWith(';') || trimmed.startsWith('#'))
            continue;
        // Only the name is trimmed: "Path = C:\x" is stored under "path" with the value " C:\x",
        // its leading blank included. Further equals signs belong to the value.
        const QString name = lineName(line.left(equals));
        if (!values.contains(name))
            values.insert(name, line.mid(equals + 1));
    }
    return values;
}

} // namespace

IniFileAccessor::IniFileAccessor(QString rootFolder)
    : rootFolder_(std::move(rootFolder))
{
}

bool IniFileAccessor::OpenKey(const QString& path, bool canCreate)
{
    const QString fullPath
        = path.startsWith(u'\\') || currentPath_.isEmpty() ? path : currentPath_ + u'\\' + path;
    const std::optional<IniLocation> location = locate(rootFolder_, fullPath);
    if (!location)
        return false;
    const std::optional<QByteArray> content = readFile(location->file, canCreate);
    if (!content)
        return false;
    values_ = sectionValues(*content, location->section);
    currentPath_ = fullPath;
    return true;
}

bool IniFileAccessor::ValueExists(const QString& name) const
{
    return values_.contains(name.toLower());
}

QString IniFileAccessor::ReadString(const QString& name) const
{
    // An absent name yields empty bytes and so an empty text, not an error; ValueExists tells the
    // two apart.
    QByteArray bytes = values_.value(name.toLower());
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    // Stateless, because the value is complete and no bytes may be held over for a later call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    if (decoder.hasError())
        throw std::runtime_error(
            QStringLiteral("Invalid data type for '%1'").arg(name).toStdString());
    return text;
}

void IniFileAccessor::CloseKey()
{
    currentPath_.clear();
    values_.clear();
}

QString userConfigFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}
