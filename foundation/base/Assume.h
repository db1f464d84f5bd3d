#pragma once

#include "foundation/base/Exceptions.h"

// Raised by Assume; File() and Line() tell the place of the failed assumption.
class EAssume : public Exception
{
public:
    EAssume(const char *file, int line);
    const char *File() const noexcept { return FFile; }
    int Line() const noexcept { return FLine; }

private:
    const char *FFile;
    int FLine;
};

// Raises EAssume "Assume Fehler", reported at the caller's place, when condition is false. (The
// builtins rather than std::source_location, which the clang of the fuzz build lacks.)
void Assume(bool condition, const char *file = __builtin_FILE(), int line = __builtin_LINE());
