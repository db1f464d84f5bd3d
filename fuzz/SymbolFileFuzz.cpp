// The debugger reads the symbol list and the symbol description of a firmware from files its user picks.
// Any bytes, read as a symbol list, a description or both (as the debugger loads a build), must be read
// or refused with ESymbols, never crash, leak or hang; what was read before a refusal stays, and the
// table the debugger then works with must hold what it relies on: every symbol is found by its name and
// by its address, lies inside the box's address space and inside the symbol it is a member of, and a
// value of its bytes can be shown.
#include "fuzz/FuzzEnvironment.h"
#include "servicetools/Debugger.SymbolReader.h"

#include <cstdint>

namespace {

// Shown values are at most this long: a symbol's bytes are read from the box for the display.
constexpr unsigned ShownBytes = 4096;

void CheckSymbol(const TSymbolTable &table, const TSymbol &symbol, TSymbDevice device)
{
    FuzzCheck(symbol.Device() == device ||
              (device == devMCU && (symbol.Device() == devData || symbol.Device() == devCode)));
    FuzzCheck(std::uint64_t(symbol.Address()) + symbol.Size() <= 0x100000000u);
    const TSymbol *found = table.FindByAddr(symbol.Address(), symbol.Device());
    FuzzCheck(found && found->Address() == symbol.Address());
    for (const TSymbol *parent = symbol.Parent(); parent; parent = parent->Parent())
        FuzzCheck(symbol.Address() >= parent->Address() &&
                  std::uint64_t(symbol.Address()) + symbol.Size() <=
                      std::uint64_t(parent->Address()) + parent->Size());
    if (symbol.Device() == devData || symbol.Device() == devCode) {
        const TSymbol *holder = table.FindAddrRange(symbol.Address());
        FuzzCheck(holder && holder->Address() <= symbol.Address());
    }
    if (symbol.Size() <= ShownBytes)
        symbol.Coder().AsString(QByteArray(qsizetype(symbol.Size()), '\x5A'), TEndian::Little);
}

void CheckTable(const TSymbolTable &table)
{
    FuzzCheck(table.Count() <= TSymbolReader::MaxSymbols);
    for (int ordinal = 0; ordinal <= TEnumInfo<TSymbDevice>::MaxValue(); ++ordinal) {
        const TSymbDevice device = TSymbDeviceStrings::AsEnum(ordinal);
        for (const QString &name : table.Names(device)) {
            const TSymbol *symbol = table.FindByName(name, device);
            FuzzCheck(symbol && symbol->Name().compare(name, Qt::CaseInsensitive) == 0);
            CheckSymbol(table, *symbol, device);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzEnvironment();
    FuzzApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The first byte chooses what the rest is: a symbol list, a description, or a symbol list and a
    // description separated by the first NUL byte.
    if (size < 1 || size > 1024 * 1024)
        return 0;
    const int kind = data[0] % 3;
    const QByteArray rest(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const qsizetype split = kind == 2 ? rest.indexOf('\0') : (kind == 0 ? rest.size() : 0);
    if (split < 0)
        return 0;
    const QByteArray list = rest.left(split);
    const QByteArray description = kind == 0 ? QByteArray() : rest.mid(kind == 2 ? split + 1 : 0);

    TSymbolTable table(data[0] / 3 % 4 + 1);
    TSymbolReader reader(table);
    try {
        if (kind != 1) {
            const QString file = FuzzWorkPath(QStringLiteral("Target.sym"));
            FuzzCheck(FuzzInputFile(file, reinterpret_cast<const std::uint8_t *>(list.constData()),
                                    std::size_t(list.size())));
            reader.ReadSymbolList(file);
        }
        if (kind != 0)
            reader.ReadDescriptionText(description);
    } catch (const Exception &) {
        // Refused: what was read before stays, and is checked as well.
    }
    CheckTable(table);
    return 0;
}
