#include "settings/ConnectParam.h"

#include "db/SecretBytes.h"

void wipePassword(QString& password)
{
    // A shared text's characters belong to its other holders as well.
    if (!password.isDetached() || password.isEmpty())
        return;
    db::wipeMemory(password.data(), static_cast<std::size_t>(password.size()) * sizeof(QChar));
}
