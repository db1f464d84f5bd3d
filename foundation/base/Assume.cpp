/*
 * Turns a false condition into an EAssume that carries the caller's file and line; a true one
 * passes silently.
 */
#include "foundation/base/Assume.h"

#include <QCoreApplication>

EAssume::EAssume(const char *file, int line)
    : Exception(QCoreApplication::translate("Assume", "Assume Fehler")), FFile(file), FLine(line)
{}

void Assume(bool condition, const char *file, int line)
{
    if (!condition)
        throw EAssume(file, line);
}
