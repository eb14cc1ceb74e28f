#pragma once

#include <QString>

#include <string>

// Test case names reach ctest through gtest's printout of a parameter; this
// keeps them readable and free of characters the runner treats specially.
inline std::string plainName(const QString& text)
{
    std::string name;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z')
            || (u >= '0' && u <= '9') || u == ':' || u == '.' || u == ' ';
        name += plain ? static_cast<char>(u) : '_';
    }
    return name;
}
