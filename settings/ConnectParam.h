#pragma once

#include <QString>

// The retail application's connection settings, as read at start-up.
struct TConnectParam {
    QString cpHost;
    QString cpPort; // kept, not used
    QString cpPath;
    QString cpLogin; // kept, not used
};

// Overwrites the password's characters where the text holds them alone, so
// the freed block keeps no trace of it.
void wipePassword(QString& password);
