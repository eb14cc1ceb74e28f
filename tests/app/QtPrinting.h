#pragma once

#include <QString>

#include <ostream>

// Readable QStrings in test failures. Every test file of this folder
// includes it, so that all of them print QString the same way.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
