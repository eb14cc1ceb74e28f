#pragma once

#include <QString>

// The retail application's connection settings, as read at start-up.
struct TConnectParam {
    QString cpHost;
    QString cpPort;  // kept, not used
    QString cpPath;
    QString cpLogin; // kept, not used
};

// Filled once by the start-up sequence and kept until the program ends.
extern TConnectParam ConnectParam;

// The database password the operator gave at start-up. Sent with every
// connection attempt and nowhere else: never logged, shown or stored. Its
// characters are wiped when the program ends.
extern QString DBPassword;
