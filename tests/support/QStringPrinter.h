#pragma once
// Readable QString values in test failure messages.

#include <QtCore/QString>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
