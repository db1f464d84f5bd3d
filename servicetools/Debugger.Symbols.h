#pragma once

#include "servicetools/Debugger.Coding.h"
#include "servicetools/Debugger.Types.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

struct TAdresse;
struct TDirekt;

// The firmware's symbols: named places in the memories of a box, loaded for one firmware build from the
// linker's symbol list and the XML symbol description.
//
// A loaded table (TSymbolTable) never changes. The program's table (TSymbols) holds the current one and
// swaps in a new one when the build changes; whoever holds a table or one of its symbols (TSymbolPtr)
// keeps that table alive, so a reload on one thread never frees a symbol another thread still reads.
// Holders that must follow the current build look their symbol up again by name, device, size and
// offset.

// Address from which on an MCU address is data, below which it is code.
inline constexpr std::uint32_t McuDataStart = 0xF780;

class TSymbol
{
public:
    // A symbol of devMCU is filed under devData or devCode by its address.
    TSymbol(TSymbDevice device, QString name, std::uint32_t address, unsigned size,
            const TSymbol *parent = nullptr);
    virtual ~TSymbol();
    TSymbol(const TSymbol &) = delete;
    TSymbol &operator=(const TSymbol &) = delete;

    const QString &Name() const { return FName; }
    TSymbDevice Device() const { return FDevice; }
    TDataType DataType() const { return FDataType; }
    // The record or enumeration of the symbol; nullptr for an elementary value or raw bytes.
    const TType *TypeDef() const { return FTypeDef; }
    std::uint32_t Address() const { return FAddress; }
    unsigned Size() const { return FSize; }
    // The symbol this one is a member of; nullptr for a symbol of its own.
    const TSymbol *Parent() const { return FParent; }

    // The symbol's coder, made on first use (from any thread) and kept while the symbol lives.
    const TCoder &Coder() const;
    // The direct-access address of the symbol: memory code of its device, address, size (at most
    // 65535 bytes).
    void BoxAddress(TAdresse &value) const;
    void BoxAddress(TDirekt &value) const;

    // Building a table; nobody reads the symbol yet.
    void SetSize(unsigned size) { FSize = size; }
    void SetDataType(TDataType dataType) { FDataType = dataType; }
    void SetTypeDef(const TType *typeDef);
    // The array record made for a count, owned by the symbol.
    void SetOwnTypeDef(std::unique_ptr<TType> typeDef);

private:
    TSymbDevice FDevice;
    QString FName;
    TDataType FDataType = dtNone;
    const TType *FTypeDef = nullptr;
    std::unique_ptr<TType> FMyTypeDef;
    std::uint32_t FAddress;
    unsigned FSize;
    const TSymbol *FParent;
    mutable std::once_flag FCoderMade;
    mutable std::unique_ptr<TCoder> FCoder;
};

// A one-off symbol made for a lookup the table has no symbol for; it belongs to whoever asked.
class TDynSymbol : public TSymbol
{
public:
    // A size of 0 becomes 1.
    TDynSymbol(TSymbDevice device, QString name, std::uint32_t address, unsigned size);
};

// A symbol together with what keeps it alive: its table, or itself for a one-off symbol.
using TSymbolPtr = std::shared_ptr<const TSymbol>;

// Symbols sorted by a comparer; a search answers the first of several equal entries.
class TSymbolList
{
public:
    using TComparer = int (*)(const TSymbol &left, const TSymbol &right);
    explicit TSymbolList(TComparer comparer) : FComparer(comparer) {}

    // Inserts after the first equal entry when there is one, else at its place in the order.
    void SortedAdd(TSymbol *symbol);
    void Remove(const TSymbol *symbol);
    // The index of the first entry equal to key, or where key would go; true when one is equal.
    bool Search(const TSymbol &key, std::size_t &index) const;

    std::size_t Count() const { return FItems.size(); }
    TSymbol *At(std::size_t index) const { return FItems.at(index); }
    const std::vector<TSymbol *> &Items() const { return FItems; }

private:
    TComparer FComparer;
    std::vector<TSymbol *> FItems;
};

// Names compared without regard to case.
int NameComparer(const TSymbol &left, const TSymbol &right);
// Addresses in ascending order.
int AddrComparer(const TSymbol &left, const TSymbol &right);

// One symbol list per device.
class TListArray
{
public:
    explicit TListArray(TSymbolList::TComparer comparer);
    virtual ~TListArray() = default;
    TListArray(const TListArray &) = delete;
    TListArray &operator=(const TListArray &) = delete;

    TSymbolList &Lists(TSymbDevice device) { return FDeviceSymbols.at(ListIndex(device)); }
    const TSymbolList &Lists(TSymbDevice device) const { return FDeviceSymbols.at(ListIndex(device)); }

protected:
    virtual std::size_t ListIndex(TSymbDevice device) const { return static_cast<std::size_t>(device); }

private:
    std::vector<TSymbolList> FDeviceSymbols;
};

// By name: every device its own list; the devMCU list holds the data and code symbols as well.
class TNameArray : public TListArray
{
public:
    TNameArray() : TListArray(NameComparer) {}
};

// By address: data and code share the list of devMCU.
class TAddrArray : public TListArray
{
public:
    TAddrArray() : TListArray(AddrComparer) {}

protected:
    std::size_t ListIndex(TSymbDevice device) const override;
};

// The symbols, enumerations and records loaded for one firmware build. Built by the symbol reader, then
// shared read-only (std::shared_ptr<const TSymbolTable>); every lookup may run on any thread.
class TSymbolTable : public std::enable_shared_from_this<TSymbolTable>
{
public:
    explicit TSymbolTable(std::uint32_t build);
    ~TSymbolTable();
    TSymbolTable(const TSymbolTable &) = delete;
    TSymbolTable &operator=(const TSymbolTable &) = delete;

    std::uint32_t Build() const { return FBuild; }
    std::size_t Count() const { return FSymbols.size(); }
    const TEnumTypeList &Enums() const { return FEnums; }
    const TStructList &Structs() const { return FStructs; }

    // The names of the device's symbols in name order.
    QStringList Names(TSymbDevice device) const;
    // The symbol of that name in the device, case ignored; nullptr when there is none.
    const TSymbol *FindByName(const QString &name, TSymbDevice device) const;
    // The symbol that starts exactly at address, the outermost of several; nullptr when there is none.
    const TSymbol *FindByAddr(std::uint32_t address, TSymbDevice device) const;
    // By name, else by the name read as a hexadecimal address.
    const TSymbol *Find(const QString &name, TSymbDevice device) const;
    // The MCU symbol whose bytes hold address, its end included (so a symbol of size 0 holds its own
    // address); nullptr when there is none, also in a table without MCU symbols.
    const TSymbol *FindAddrRange(std::uint32_t address) const;

    // The symbol for a watch or memory access of size bytes (0: the symbol's own size) at offset bytes
    // into the symbol named name: a symbol of the table, or a one-off symbol when none fits. offset
    // becomes 0 when a symbol of the table starts at the place asked for.
    TSymbolPtr GetSymbol(const QString &name, TSymbDevice device, unsigned size, std::uint32_t &offset) const;
    // symbol, a symbol of this table, kept alive together with the table.
    TSymbolPtr Shared(const TSymbol *symbol) const;

    // Building the table; nobody reads it yet.
    TSymbol *Add(std::unique_ptr<TSymbol> symbol);
    // Removes and frees symbol and every member of it.
    void Remove(const TSymbol *symbol);
    // Removes and frees the members of symbol.
    void RemoveMembers(const TSymbol *symbol);
    TSymbol *FindByName(const QString &name, TSymbDevice device);
    // Sizes the MCU symbols from the distance to the next address; the last keeps size 0.
    void SetMcuSizes();
    TEnumTypeList &Enums() { return FEnums; }
    TStructList &Structs() { return FStructs; }

private:
    // The found symbol, or the symbol that suits size and offset when they ask for another part of it;
    // adjusted tells whether they did.
    TSymbolPtr Adjust(const TSymbol &symbol, unsigned size, std::uint32_t &offset, bool &adjusted) const;
    void Unindex(const TSymbol *symbol);

    std::uint32_t FBuild;
    TEnumTypeList FEnums;
    TStructList FStructs;
    std::vector<std::unique_ptr<TSymbol>> FSymbols;
    TNameArray FNameArray;
    TAddrArray FAddrArray;
};

using TSymbolTablePtr = std::shared_ptr<const TSymbolTable>;

// Where a table is loaded from: the registry's "Debug" key of the program, read again for every load.
struct TSymbolSources
{
    // Root folder of the firmware build output; by default the folder "Firmware" in the home folder.
    QString Firmware;
    // The symbol list; empty: found in Firmware by the build.
    QString Symbols;
    // The XML description: a file, or the name of a resource of the program; empty: none.
    QString Types;

    static TSymbolSources FromRegistry();
    // The symbol list for build: Symbols, else "Symbols/Target <build>.sym" below Firmware when that file
    // exists, else "Output/Target.sym" below Firmware.
    QString SymbolListPath(std::uint32_t build) const;
};

// The program's symbol table: one instance, created on first use from any thread. Reloads (SetBuild) may
// come from any thread and are done one after the other; lookups on other threads go on with the table
// they hold meanwhile.
class TSymbols
{
public:
    TSymbols();
    // One per process: the symbol files of the firmware on disk, read once for the debugger's windows
    // and the traffic log.
    static TSymbols &Instance();

    // The current table; a table of build 0 without symbols until a build is set.
    TSymbolTablePtr Table() const;
    std::uint32_t Build() const;
    // Loads the table for build unless it is loaded already. A load that fails raises its error after
    // the part read before the error has become the current table.
    void SetBuild(std::uint32_t build);

    void ToStrings(TSymbDevice device, QStringList &value) const;
    bool FindByName(const QString &name, TSymbDevice device, TSymbolPtr &symbol) const;
    bool FindByAddr(std::uint32_t address, TSymbDevice device, TSymbolPtr &symbol) const;
    bool Find(const QString &name, TSymbDevice device, TSymbolPtr &symbol) const;
    bool FindAddrRange(std::uint32_t address, TSymbolPtr &symbol) const;
    TSymbolPtr GetSymbol(const QString &name, TSymbDevice device, unsigned size, std::uint32_t &offset) const;

private:
    mutable std::mutex FTableLock;
    TSymbolTablePtr FTable;
    std::mutex FReloadLock;
};
