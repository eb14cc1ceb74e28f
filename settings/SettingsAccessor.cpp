/*
 * Chooses the settings store at compile time, so callers see just the interface and own the
 * accessor they receive.
 */
#include "settings/SettingsAccessor.h"

#ifdef _WIN32
#include "settings/RegistryAccessor.h"
#else
#include "settings/IniFileAccessor.h"
#endif

std::unique_ptr<SettingsAccessor> createSettingsAccessor()
{
#ifdef _WIN32
    return std::make_unique<RegistryAccessor>(HKEY_CURRENT_USER, KEY_READ);
#else
    return std::make_unique<IniFileAccessor>(userConfigFolder());
#endif
}
