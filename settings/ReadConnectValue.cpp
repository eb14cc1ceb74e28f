/*
 * Looks one setting up under whichever key is already open, and opens the connection settings' key
 * only when none is.
 */
#include "settings/SettingsAccessor.h"

QString ReadConnectValue(
    SettingsAccessor& accessor, const QString& name, const QString& defaultValue, bool createKey)
{
    QString result = defaultValue;
    if (accessor.CurrentPath().isEmpty())
        accessor.OpenKey(connectKeyPath, createKey); // a failure leaves every value absent
    if (accessor.ValueExists(name))
        result = accessor.ReadString(name);
    return result;
}
