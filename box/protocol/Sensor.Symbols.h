#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

// What the box traffic log needs of the firmware debugger's symbol table: the table learns the firmware
// build of every version reply that is logged, and names the configuration parameter behind a
// configuration address. The debugger implements this and registers its table; until one is
// registered the traffic log shows parameters by number.

struct TSymbolView
{
    QString Name;
    int Size = 0; // bytes of the symbol's value
    // The value bytes (little-endian) as text in the symbol's simple form.
    std::function<QString(const QByteArray &valueBytes)> ValueText;
};

class ISymbolLookup
{
public:
    virtual ~ISymbolLookup() = default;

    // The firmware build of the connected box; an equal build changes nothing.
    virtual void SetBuild(uint16_t build) = 0;
    // The symbol covering address in the configuration memory of the older model (conf3 false, asked
    // for jobKonfig frames) or of the newer model (conf3 true, jobKonfig2 frames).
    virtual std::optional<TSymbolView> FindConfig(int address, bool conf3) = 0;
};

// The registered table, or nullptr. The table outlives its registration; registering nullptr removes it.
void SetSymbolLookup(ISymbolLookup *lookup);
ISymbolLookup *SymbolLookup();
