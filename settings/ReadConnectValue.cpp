#include "settings/SettingsAccessor.h"

QString ReadConnectValue(SettingsAccessor& accessor, const QString& name, const QString& defaultValue)
{
    QString result = defaultValue;
    if (accessor.CurrentPath().isEmpty())
        accessor.OpenKey(connectKeyPath, true); // a failure leaves every value absent
    if (accessor.ValueExists(name))
        result = accessor.ReadString(name);
    return result;
}
