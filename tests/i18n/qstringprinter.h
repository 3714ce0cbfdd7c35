#pragma once

#include <QString>
#include <ostream>

// Shows QStrings as UTF-8 text in GoogleTest failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
