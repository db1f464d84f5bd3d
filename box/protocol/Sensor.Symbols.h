#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

// What the box traffic log needs of the firmware debugger's symbol table: the table learns the firmware
// build of every version reply that is logged, and names the configuration parameter behind a
// configuration address. The service tools implement it over the debugger's table; the program hands it
// to the sensor service, which gives it to the conversation of each slot. A conversation without one
// logs parameters by number.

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
