/*
 * Holds at most one registry key open and answers value queries from it. OpenKey replaces the held
 * key and its path together, CloseKey clears both, and the destructor goes through CloseKey.
 */
#ifdef _WIN32

#include "settings/RegistryAccessor.h"

#include <stdexcept>
#include <vector>

namespace {

const wchar_t* wide(const QString& text)
{
    // QString holds UTF-16 and wchar_t has 16 bits on Windows, so no conversion is needed; the
    // pointer is good only while the text's data lives.
    return reinterpret_cast<const wchar_t*>(text.utf16());
}

} // namespace

RegistryAccessor::RegistryAccessor(HKEY root, REGSAM access)
    : root_(root)
    , access_(access)
{
}

RegistryAccessor::~RegistryAccessor()
{
    CloseKey();
}

bool RegistryAccessor::OpenKey(const QString& path, bool canCreate)
{
    const bool relative = !path.startsWith(u'\\') && currentKey_ != nullptr;
    const QString subKey = path.startsWith(u'\\') ? path.mid(1) : path;
    const HKEY parent = relative ? currentKey_ : root_;
    HKEY key = nullptr;
    const LSTATUS status = canCreate ? RegCreateKeyExW(parent, wide(subKey), 0, nullptr,
                               REG_OPTION_NON_VOLATILE, access_, nullptr, &key, nullptr)
                                     : RegOpenKeyExW(parent, wide(subKey), 0, access_, &key);
    if (status != ERROR_SUCCESS)
        return false;
    const QString newPath = relative ? currentPath_ + u'\\' + subKey : subKey;
    // The old key is closed only now: it may be the parent of the new one, and a failed open must
    // leave it in place. newPath is built earlier because CloseKey clears currentPath_.
    CloseKey();
    currentKey_ = key;
    currentPath_ = newPath;
    return true;
}

bool RegistryAccessor::ValueExists(const QString& name) const
{
    if (currentKey_ == nullptr)
        return false;
    DWORD type = 0;
    DWORD size = 0;
    return RegQueryValueExW(currentKey_, wide(name), nullptr, &type, nullptr, &size)
        == ERROR_SUCCESS;
}

QString RegistryAccessor::ReadString(const QString& name) const
{
    const std::runtime_error invalidType(
        QStringLiteral("Invalid data type for '%1'").arg(name).toStdString());
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExW(currentKey_, wide(name), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        throw invalidType;
    // Size is tested before type, so an empty value of another type does not throw.
    if (size == 0)
        return {};
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        throw invalidType;
    // One spare character, so a text stored without its NUL still ends in one.
    std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
    // Example: "AB" stored without a NUL has 4 bytes, the buffer 3 characters, and the third stays
    // NUL.
    DWORD bytes = size;
    if (RegQueryValueExW(
            currentKey_, wide(name), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &bytes)
        != ERROR_SUCCESS)
        throw invalidType;
    return QString::fromWCharArray(buffer.data()); // up to the first NUL
}

void RegistryAccessor::CloseKey()
{
    if (currentKey_ != nullptr)
        RegCloseKey(currentKey_);
    currentKey_ = nullptr;
    currentPath_.clear();
}

#endif
