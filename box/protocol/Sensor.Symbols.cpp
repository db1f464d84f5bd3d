/*
 * Keeps one process-wide lookup pointer, set and read atomically; nothing here deletes it.
 */
#include "box/protocol/Sensor.Symbols.h"

#include <atomic>

namespace {
std::atomic<ISymbolLookup *> g_lookup{nullptr};
}

void SetSymbolLookup(ISymbolLookup *lookup)
{
    g_lookup.store(lookup);
}

ISymbolLookup *SymbolLookup()
{
    return g_lookup.load();
}
