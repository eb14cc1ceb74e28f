#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

namespace testsupport {

// Sets the process's local time zone for one scope, as the operator's
// computer would have it.
class LocalZone {
public:
    explicit LocalZone(const char* zone)
        : hadZone_(qEnvironmentVariableIsSet("TZ"))
        , saved_(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~LocalZone()
    {
        if (hadZone_)
            qputenv("TZ", saved_);
        else
            qunsetenv("TZ");
        tzset();
    }
    LocalZone(const LocalZone&) = delete;
    LocalZone& operator=(const LocalZone&) = delete;

private:
    bool hadZone_;
    QByteArray saved_;
};

} // namespace testsupport
