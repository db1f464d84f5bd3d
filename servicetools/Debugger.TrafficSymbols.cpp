#include "servicetools/Debugger.TrafficSymbols.h"

#include "servicetools/Debugger.Symbols.h"

void TTrafficSymbols::SetBuild(uint16_t build)
{
    try {
        FSymbols.SetBuild(build);
    } catch (const std::exception &) {
        // The traffic log runs inside the conversation with the box; a missing symbol file must not
        // break it off.
    }
}

std::optional<TSymbolView> TTrafficSymbols::FindConfig(int address, bool conf3)
{
    TSymbolPtr symbol;
    if (address < 0 || !FSymbols.FindByAddr(std::uint32_t(address), conf3 ? devConf3 : devConfig, symbol))
        return std::nullopt;
    return TSymbolView{symbol->Name(), int(symbol->Size()), [symbol](const QByteArray &valueBytes) {
                           return symbol->Coder().AsString(valueBytes, TEndian::Little, true);
                       }};
}
