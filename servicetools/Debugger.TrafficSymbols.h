#pragma once

#include "box/protocol/Sensor.Symbols.h"

class TSymbols;

// The symbol table as the box traffic log needs it: a version reply that is logged loads the table of
// the box's firmware build, and a configuration frame names its parameter and shows its value in the
// symbol's simple form. The program hands it to the box service at start.
class TTrafficSymbols : public ISymbolLookup
{
public:
    // symbols: the table to use, which outlives this object.
    explicit TTrafficSymbols(TSymbols &symbols) : FSymbols(symbols) {}

    // A table that cannot be loaded keeps what it read; parameters it does not know show by number,
    // and the debugger window reports the load error when it loads the table itself.
    void SetBuild(uint16_t build) override;
    std::optional<TSymbolView> FindConfig(int address, bool conf3) override;

private:
    TSymbols &FSymbols;
};
