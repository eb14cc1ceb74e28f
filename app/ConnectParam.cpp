#include "app/ConnectParam.h"

#include "db/SecretBytes.h"

TConnectParam ConnectParam;
QString DBPassword;

namespace {

// Runs at the end of the program, before DBPassword's own destructor (it is
// defined after it), so the freed block holds no trace of the password.
struct PasswordWiper {
    ~PasswordWiper()
    {
        if (!DBPassword.isDetached() || DBPassword.isEmpty())
            return;
        db::wipeMemory(DBPassword.data(), static_cast<std::size_t>(DBPassword.size()) * sizeof(QChar));
    }
} passwordWiper;

} // namespace
