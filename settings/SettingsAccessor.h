#pragma once

#include <QString>

#include <memory>

// Read access to the operator's settings store, shaped after a registry key
// reader: open a key (creating it, empty, when absent), test and read text
// values under it, close it. On Windows the store is the registry under
// HKEY_CURRENT_USER; elsewhere an INI file under the user's config folder.
class SettingsAccessor {
public:
    virtual ~SettingsAccessor() = default;

    // A path without a leading "\" is relative to the open key, or to the
    // root when none is open. On success the key becomes the open key and
    // CurrentPath() its path; on failure nothing changes.
    virtual bool OpenKey(const QString& path, bool canCreate) = 0;
    // Empty while no key is open.
    virtual QString CurrentPath() const = 0;
    // False when no key is open.
    virtual bool ValueExists(const QString& name) const = 0;
    // The value's text; "Invalid data type for '<name>'" when it holds no
    // text.
    virtual QString ReadString(const QString& name) const = 0;
    virtual void CloseKey() = 0;
};

// The key of the connection settings, relative to the store's root.
inline const QString connectKeyPath = QStringLiteral("Software\\TRONEK\\TRONEKv2\\Connect");

// The platform's store, rooted at the operator's own settings, read access.
std::unique_ptr<SettingsAccessor> createSettingsAccessor();

// One connection setting: its text, or defaultValue when it is absent. The
// first read opens the settings key (created when absent, unless createKey
// is false: a reader that must leave no trace); while that fails, every
// read tries again.
QString ReadConnectValue(SettingsAccessor& accessor, const QString& name,
    const QString& defaultValue, bool createKey = true);
