#pragma once

#include "foundation/base/Exceptions.h"

#include <QStringList>

// The message of an error and of every error it was raised for, outermost first: what an error
// dialog shows with its details.
inline QStringList ErrorChain(const std::exception &error)
{
    QStringList messages;
    for (const std::exception *e = &error; e; e = InnerOf(*e))
        messages << ExceptionMessage(*e);
    return messages;
}
