#pragma once

#include <QString>

#include <ostream>

// Readable QStrings in test failures, the same in every test program.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
