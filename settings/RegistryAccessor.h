#pragma once

#ifdef _WIN32

#include "settings/SettingsAccessor.h"

#include <windows.h>

// The settings store on Windows: keys and values of the registry under one
// root, opened with the access mask given.
class RegistryAccessor : public SettingsAccessor {
public:
    RegistryAccessor(HKEY root, REGSAM access);
    ~RegistryAccessor() override; // closes the open key
    RegistryAccessor(const RegistryAccessor&) = delete;
    RegistryAccessor& operator=(const RegistryAccessor&) = delete;

    // RegCreateKeyExW: a non-volatile key, no class, no security attributes.
    bool OpenKey(const QString& path, bool canCreate) override;
    QString CurrentPath() const override { return currentPath_; }
    bool ValueExists(const QString& name) const override;
    // REG_SZ and REG_EXPAND_SZ as stored (variables not expanded), cut at
    // the first NUL; a value of size 0 is empty; any other type fails.
    QString ReadString(const QString& name) const override;
    void CloseKey() override;

private:
    HKEY root_;
    REGSAM access_;
    HKEY currentKey_ = nullptr;
    QString currentPath_;
};

#endif
