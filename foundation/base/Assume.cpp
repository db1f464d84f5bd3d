#include "foundation/base/Assume.h"

#include <QCoreApplication>

EAssume::EAssume(const std::source_location &where)
    : Exception(QCoreApplication::translate("Assume", "Assume Fehler")), m_where(where)
{
}

void Assume(bool condition, const std::source_location &where)
{
    if (!condition)
        throw EAssume(where);
}
