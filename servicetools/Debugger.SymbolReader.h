#pragma once

#include "servicetools/Debugger.Symbols.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

struct _xmlNode;
typedef struct _xmlNode xmlNode;

// Reads the linker's symbol list and the XML symbol description into a table that is being built.
// Both come from outside the program, so every count and size is bounded: a line too short to hold an
// address and a name, a count or size beyond what box memory can hold, or a description that would make
// more symbols than MaxSymbols ends the read with ESymbols and a German message naming the place.
class TSymbolReader
{
public:
    // More symbols than any firmware has: the embedded description makes some ten thousand.
    static constexpr std::size_t MaxSymbols = 250000;
    // The largest count of an array.
    static constexpr std::uint32_t MaxCount = 65536;
    // The largest symbol list or description file; a firmware's are some hundred kilobytes.
    static constexpr qint64 MaxFileSize = 32 * 1024 * 1024;

    explicit TSymbolReader(TSymbolTable &table) : FTable(table) {}

    // Lines "AAAA name": four hexadecimal digits, one separator, the name; lines whose sixth character is
    // "#" or "?" and blank lines are skipped. The MCU symbols are sized from their order afterwards.
    void ReadSymbolList(const QString &fileName);
    // The description in the file of that name, else in the program's resource of that name.
    void ReadDescription(const QString &types);
    void ReadDescriptionText(const QByteArray &xml);

private:
    void ReadEnums(const xmlNode *section);
    void ReadTypes(const xmlNode *section);
    void ReadDevice(const xmlNode *device, TSymbDevice symbDevice);
    void ApplyType(TSymbol &symbol, const QString &type, std::uint32_t count);
    void AddMembers(const TSymbol &symbol, const TType &type, std::uint64_t address);
    TSymbol *Add(std::unique_ptr<TSymbol> symbol);

    TSymbolTable &FTable;
};

// The resource the description named name is kept in when no file of that name exists.
QString SymbolResourcePath(const QString &name);

// Fills table, of the build it was made for, from the sources: the symbol list when its file exists,
// then the description when one is named. Raises what the reader raises; what was read before stays.
void LoadSymbolTable(const TSymbolSources &sources, TSymbolTable &table);
