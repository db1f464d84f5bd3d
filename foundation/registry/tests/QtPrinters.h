#pragma once

#include "foundation/base/Currency.h"

#include <QString>
#include <ostream>

// Shows texts and currency values readably in failed expectations.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const TCurrency &value, std::ostream *out)
{
    *out << value.ToString().toStdString();
}
