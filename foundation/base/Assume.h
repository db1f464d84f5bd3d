#pragma once

#include "foundation/base/Exceptions.h"

#include <source_location>

// Raised by Assume; where() tells the place of the failed assumption.
class EAssume : public Exception
{
public:
    explicit EAssume(const std::source_location &where);
    const std::source_location &where() const noexcept { return m_where; }

private:
    std::source_location m_where;
};

// Raises EAssume "Assume Fehler", reported at the caller's place, when condition is false.
void Assume(bool condition, const std::source_location &where = std::source_location::current());
