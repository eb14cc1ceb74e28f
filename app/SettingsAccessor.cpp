/*
 * Picks the settings store at compile time: the current user's registry on Windows, an INI file
 * elsewhere.
 */
#include "app/SettingsAccessor.h"

#ifdef _WIN32
#include "app/RegistryAccessor.h"
#else
#include "app/IniFileAccessor.h"
#endif

std::unique_ptr<SettingsAccessor> createSettingsAccessor()
{
#ifdef _WIN32
    return std::make_unique<RegistryAccessor>(HKEY_CURRENT_USER, KEY_READ);
#else
    return std::make_unique<IniFileAccessor>(userConfigFolder());
#endif
}
