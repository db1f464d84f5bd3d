#pragma once

#include "foundation/base/ClassesX.IntObject.h"

class QIODevice;

// Whether two random-access streams hold the same bytes. Both are read from position 0 in blocks of at
// most 256 bytes until a block differs; their positions stay where the comparison stopped. Streams of
// different sizes are unequal without being read.
bool StreamsEqual(QIODevice &a, QIODevice &b);

// Frees the object behind face when it is one that frees itself through IFreeInstance, after face was
// set to nullptr; other objects are left alone (and face too).
template <class I>
void FreeInstanceAndNil(I *&face)
{
    auto *instance = dynamic_cast<IFreeInstance *>(face);
    if (!instance)
        return;
    face = nullptr;
    instance->Release();
}
