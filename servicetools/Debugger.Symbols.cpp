/*
 * Keeps the symbols of one firmware build and finds them by name, address or address range. A
 * TSymbolTable owns its symbols, while sorted lists for each device hold bare pointers to them, so
 * adding and removing must keep both in step. TSymbols holds the current table: SetBuild fills a
 * new one aside and then exchanges the pointer, and each lookup works on the table it fetched at
 * its start. A TSymbolPtr from a table shares ownership of that table and so outlives the
 * exchange. Where GetSymbol finds no fitting symbol, it makes a TDynSymbol that belongs to no
 * table.
 */
#include "servicetools/Debugger.Symbols.h"

#include "box/protocol/Sensor.Intern.h"
#include "foundation/registry/Registry.h"
#include "foundation/startup/ProductKey.h"
#include "servicetools/Debugger.SymbolReader.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {
// The memory code of a device in a direct-access address.
TSeDevice BoxMemory(TSymbDevice device)
{
    // The sensor is addressed as ROM; every device not named here goes to dvMCU.
    switch (device) {
    case devRAM:
        return dvRAM;
    case devROM:
    case devSensor:
        return dvROM;
    default:
        return dvMCU;
    }
}

bool IsConfigDevice(TSymbDevice device)
{
    return device == devConfig || device == devConf3;
}

// "parameter:index" or "parameter:index.sub", each a byte in decimal: the address of that parameter.
bool ParseParameter(const QString &name, std::uint32_t &address)
{
    // "2:5" gives 2 * 65536 + 5 * 256 = 132352 and "2:5.1" gives 132353. A part above 255 is
    // refused because it would spill into its neighbour. On false, address is unchanged.
    const qsizetype colon = name.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return false;
    const QString rest = name.mid(colon + 1);
    const qsizetype dot = rest.indexOf(QLatin1Char('.'));
    const QStringList parts{name.left(colon), dot < 0 ? rest : rest.left(dot),
                            dot < 0 ? QStringLiteral("0") : rest.mid(dot + 1)};
    std::array<std::uint32_t, 3> values{};
    for (std::size_t i = 0; i < values.size(); ++i) {
        bool ok = false;
        values[i] = parts.at(static_cast<qsizetype>(i)).toUInt(&ok, 10);
        if (!ok || values[i] > 0xFF)
            return false;
    }
    address = values[0] * 65536 + values[1] * 256 + values[2];
    return true;
}

// The value of the leading hexadecimal digits of text (0 when there are none); whole tells whether the
// text is nothing but them.
std::uint32_t LeadingHex(const QString &text, bool &whole)
{
    std::uint32_t value = 0;
    qsizetype i = 0;
    // Eight digits fill the 32 bits. A ninth character ends the loop and leaves whole false, as
    // does "1F2G", whose value is 0x1F2.
    for (; i < text.size() && i < 8; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c >= u'0' && c <= u'9')
            value = value * 16 + (c - u'0');
        else if (c >= u'a' && c <= u'f')
            value = value * 16 + (c - u'a' + 10);
        else if (c >= u'A' && c <= u'F')
            value = value * 16 + (c - u'A' + 10);
        else
            break;
    }
    whole = i > 0 && i == text.size();
    return value;
}

QString ResolveAddressName(std::uint32_t address, TSymbDevice device)
{
    // The local pointer keeps the table alive while its symbol is in use; the name is returned as
    // a string of its own.
    const TSymbolTablePtr table = TSymbols::Instance().Table();
    const TSymbol *symbol = table->FindByAddr(address, device);
    return symbol ? symbol->Name() : QString();
}
} // namespace

// devMCU is resolved here by the address, so no symbol ever carries it. It remains the key of the
// lists that cover data and code together.
TSymbol::TSymbol(TSymbDevice device, QString name, std::uint32_t address, unsigned size,
                 const TSymbol *parent)
    : FDevice(device == devMCU ? (address >= McuDataStart ? devData : devCode) : device),
      FName(std::move(name)), FAddress(address), FSize(size), FParent(parent)
{}

TSymbol::~TSymbol() = default;

const TCoder &TSymbol::Coder() const
{
    // Made at the first call from the name, type and size of that moment, so these must be final
    // by then. call_once lets several threads ask at the same time, and tries again later if
    // making the coder throws.
    std::call_once(FCoderMade, [this] { FCoder = TCoder::Coder(FName, FDataType, FTypeDef, FSize); });
    return *FCoder;
}

void TSymbol::BoxAddress(TAdresse &value) const
{
    value.Device = BoxMemory(FDevice);
    value.Stelle = FAddress;
    // The length field has 16 bits: a symbol of 70000 bytes is given as 65535 instead of wrapping
    // to 4464.
    value.Laenge = static_cast<std::uint16_t>(std::min(FSize, 0xFFFFu));
}

void TSymbol::BoxAddress(TDirekt &value) const
{
    BoxAddress(value.Adresse);
}

void TSymbol::SetTypeDef(const TType *typeDef)
{
    // Any owned definition is destroyed here, so typeDef must not be the one this symbol owns.
    FTypeDef = typeDef;
    FMyTypeDef.reset();
}

void TSymbol::SetOwnTypeDef(std::unique_ptr<TType> typeDef)
{
    // The bare pointer has to be taken before the move, which leaves typeDef null.
    FTypeDef = typeDef.get();
    FMyTypeDef = std::move(typeDef);
}

// GetSymbol passes 0 when the caller names no size; the symbol then covers one byte.
TDynSymbol::TDynSymbol(TSymbDevice device, QString name, std::uint32_t address, unsigned size)
    : TSymbol(device, std::move(name), address, std::max(size, 1u))
{}

// A symbol equal to existing ones goes directly behind the first of them. The one added first
// therefore stays in front and is the one Search finds; A, B and C with equal keys end up as A, C,
// B.
void TSymbolList::SortedAdd(TSymbol *symbol)
{
    std::size_t index = 0;
    if (Search(*symbol, index))
        ++index;
    FItems.insert(FItems.begin() + static_cast<std::ptrdiff_t>(index), symbol);
}

// Compares pointers, not keys, since other symbols may have the same name or address.
void TSymbolList::Remove(const TSymbol *symbol)
{
    std::erase(FItems, symbol);
}

bool TSymbolList::Search(const TSymbol &key, std::size_t &index) const
{
    // lower_bound gives the first item not less than the key. Without a match, index is the place
    // to insert at and may equal the number of items.
    const auto first =
        std::lower_bound(FItems.begin(), FItems.end(), &key,
                         [this](const TSymbol *item, const TSymbol *k) { return FComparer(*item, *k) < 0; });
    index = static_cast<std::size_t>(first - FItems.begin());
    return first != FItems.end() && FComparer(**first, key) == 0;
}

int NameComparer(const TSymbol &left, const TSymbol &right)
{
    // Names that differ only in case are equal, for sorting as well as for finding.
    return QString::compare(left.Name(), right.Name(), Qt::CaseInsensitive);
}

int AddrComparer(const TSymbol &left, const TSymbol &right)
{
    // Compared instead of subtracted: the difference of two 32-bit addresses need not fit into an
    // int.
    return left.Address() < right.Address() ? -1 : (left.Address() > right.Address() ? 1 : 0);
}

TListArray::TListArray(TSymbolList::TComparer comparer)
    : FDeviceSymbols(SymbDeviceCount, TSymbolList(comparer))
{}

// Data and code share one address list, so SetMcuSizes and FindAddrRange see the neighbours across
// both. A search by address for devData can thus return a code symbol.
std::size_t TAddrArray::ListIndex(TSymbDevice device) const
{
    return device == devData || device == devCode ? static_cast<std::size_t>(devMCU)
                                                  : static_cast<std::size_t>(device);
}

TSymbolTable::TSymbolTable(std::uint32_t build) : FBuild(build)
{}

TSymbolTable::~TSymbolTable() = default;

QStringList TSymbolTable::Names(TSymbDevice device) const
{
    QStringList names;
    for (const TSymbol *symbol : FNameArray.Lists(device).Items())
        names << symbol->Name();
    return names;
}

const TSymbol *TSymbolTable::FindByName(const QString &name, TSymbDevice device) const
{
    // The device of the key plays no part: the list is already chosen and its comparer reads only
    // the name.
    const TSymbol key(devRAM, name, 0, 0);
    const TSymbolList &list = FNameArray.Lists(device);
    std::size_t index = 0;
    return list.Search(key, index) ? list.At(index) : nullptr;
}

TSymbol *TSymbolTable::FindByName(const QString &name, TSymbDevice device)
{
    // The cast takes back just the const that as_const added; the lists hold pointers to non-const
    // symbols.
    return const_cast<TSymbol *>(std::as_const(*this).FindByName(name, device));
}

const TSymbol *TSymbolTable::FindByAddr(std::uint32_t address, TSymbDevice device) const
{
    const TSymbol key(devRAM, QString(), address, 0);
    const TSymbolList &list = FAddrArray.Lists(device);
    std::size_t index = 0;
    return list.Search(key, index) ? list.At(index) : nullptr;
}

const TSymbol *TSymbolTable::Find(const QString &name, TSymbDevice device) const
{
    // The name comes first, so a symbol called "ADD" is preferred to the address 0x0ADD.
    if (const TSymbol *symbol = FindByName(name, device))
        return symbol;
    bool whole = false;
    const std::uint32_t address = LeadingHex(name, whole);
    return whole ? FindByAddr(address, device) : nullptr;
}

const TSymbol *TSymbolTable::FindAddrRange(std::uint32_t address) const
{
    const TSymbolList &list = FAddrArray.Lists(devMCU);
    if (list.Count() == 0)
        return nullptr;
    const TSymbol key(devRAM, QString(), address, 0);
    std::size_t index = 0;
    // Without an exact match the candidate is the item before the insertion place: with symbols at
    // 0x100 and 0x120, address 0x110 gives index 1 and steps back to 0. An address before the
    // first symbol stays at 0 and fails the range test below.
    if (!list.Search(key, index) && index > 0)
        --index;
    if (index >= list.Count())
        return nullptr;
    const TSymbol *symbol = list.At(index);
    const std::uint64_t end = std::uint64_t(symbol->Address()) + symbol->Size();
    // The end itself counts: a symbol at 0x100 of 16 bytes also answers for 0x110 if none starts
    // there. The 64-bit sum keeps the end from wrapping.
    return symbol->Address() <= address && address <= end ? symbol : nullptr;
}

TSymbolPtr TSymbolTable::Shared(const TSymbol *symbol) const
{
    // The pointer refers to the symbol but shares ownership of the whole table, so it stays valid
    // after SetBuild. The table must itself be held by a shared_ptr, or shared_from_this throws.
    return symbol ? TSymbolPtr(shared_from_this(), symbol) : TSymbolPtr();
}

TSymbolPtr TSymbolTable::Adjust(const TSymbol &symbol, unsigned size, std::uint32_t &offset,
                                bool &adjusted) const
{
    const TSymbDevice device = symbol.Device();
    // A size of 0 accepts any size, and an offset does not count for configuration devices and
    // ports.
    adjusted =
        (offset > 0 && !IsConfigDevice(device) && device != devPorts) || (size > 0 && size != symbol.Size());
    if (!adjusted)
        return Shared(&symbol);
    const TSymbol *there = FindByAddr(symbol.Address() + offset, device);
    // A symbol that starts exactly at the shifted address takes the offset in, so the caller gets
    // 0 back. Otherwise the new symbol keeps the base address and the offset remains for the
    // caller to apply. The device is compared because data and code share the address list.
    if (there && there->Device() == device && (size == 0 || size == there->Size())) {
        offset = 0;
        return Shared(there);
    }
    return std::make_shared<TDynSymbol>(device, symbol.Name(), symbol.Address(), size);
}

TSymbolPtr TSymbolTable::GetSymbol(const QString &name, TSymbDevice device, unsigned size,
                                   std::uint32_t &offset) const
{
    bool adjusted = false;
    // The order decides between readings of the same text: a known name, then "parameter:index"
    // for configuration devices, then a hexadecimal address.
    if (const TSymbol *symbol = FindByName(name, device))
        return Adjust(*symbol, size, offset, adjusted);
    std::uint32_t address = 0;
    if (IsConfigDevice(device) && ParseParameter(name, address)) {
        if (const TSymbol *symbol = FindByAddr(address, device))
            return Shared(symbol);
        return std::make_shared<TDynSymbol>(device, name, address, size);
    }
    bool whole = false;
    address = LeadingHex(name, whole);
    if (whole) {
        if (const TSymbol *symbol = FindByAddr(address, device)) {
            TSymbolPtr result = Adjust(*symbol, size, offset, adjusted);
            if (adjusted)
                return result;
        }
    }
    // Named by its address in at least four capital digits: 0x1f becomes "001F".
    return std::make_shared<TDynSymbol>(
        device, QStringLiteral("%1").arg(address, 4, 16, QLatin1Char('0')).toUpper(), address, size);
}

// Data and code symbols stand in two name lists, their own and that of devMCU, but in one address
// list, which both devices share already. Unindex has to mirror this.
TSymbol *TSymbolTable::Add(std::unique_ptr<TSymbol> symbol)
{
    TSymbol *added = symbol.get();
    FSymbols.push_back(std::move(symbol));
    FNameArray.Lists(added->Device()).SortedAdd(added);
    if (added->Device() == devData || added->Device() == devCode)
        FNameArray.Lists(devMCU).SortedAdd(added);
    FAddrArray.Lists(added->Device()).SortedAdd(added);
    return added;
}

void TSymbolTable::Unindex(const TSymbol *symbol)
{
    FNameArray.Lists(symbol->Device()).Remove(symbol);
    FNameArray.Lists(devMCU).Remove(symbol);
    FAddrArray.Lists(symbol->Device()).Remove(symbol);
}

void TSymbolTable::RemoveMembers(const TSymbol *symbol)
{
    // Follows the parents all the way up, so members of members are included.
    const auto isMember = [symbol](const std::unique_ptr<TSymbol> &candidate) {
        for (const TSymbol *parent = candidate->Parent(); parent; parent = parent->Parent())
            if (parent == symbol)
                return true;
        return false;
    };
    // The lists must let go of the members before erase_if destroys them, or they would keep
    // dangling pointers.
    for (const std::unique_ptr<TSymbol> &candidate : FSymbols)
        if (isMember(candidate))
            Unindex(candidate.get());
    std::erase_if(FSymbols, isMember);
}

void TSymbolTable::Remove(const TSymbol *symbol)
{
    // The members go first, while the symbol their Parent() points to still exists.
    RemoveMembers(symbol);
    Unindex(symbol);
    std::erase_if(FSymbols,
                  [symbol](const std::unique_ptr<TSymbol> &candidate) { return candidate.get() == symbol; });
}

void TSymbolTable::SetMcuSizes()
{
    // Relies on the list being sorted by address: symbols at 0x100 and 0x108 give the first a size
    // of 8. The last one has no successor and keeps its size.
    const std::vector<TSymbol *> &symbols = FAddrArray.Lists(devMCU).Items();
    for (std::size_t i = 0; i + 1 < symbols.size(); ++i)
        symbols[i]->SetSize(symbols[i + 1]->Address() - symbols[i]->Address());
}

TSymbolSources TSymbolSources::FromRegistry()
{
    TSymbolSources sources{QDir::homePath() + QStringLiteral("/Firmware"), QString(),
                           QStringLiteral("SYMBOLS")};
    TRegistry reg(KEY_READ);
    reg.SetRootKey(HKEY_CURRENT_USER);
    if (reg.OpenKey(ProductKey() + QStringLiteral("\\Debug"), false)) {
        sources.Firmware = reg.GetString(QStringLiteral("Firmware"), sources.Firmware);
        sources.Symbols = reg.GetString(QStringLiteral("Symbols"), sources.Symbols);
        sources.Types = reg.GetString(QStringLiteral("Types"), sources.Types);
    }
    return sources;
}

QString TSymbolSources::SymbolListPath(std::uint32_t build) const
{
    // An explicitly set file wins, then the list of this build, such as "Symbols/Target 123.sym"
    // for build 123, then the general one. Only the second is tested for existence here;
    // LoadSymbolTable tests the result.
    if (!Symbols.isEmpty())
        return Symbols;
    const QString perBuild = QStringLiteral("%1/Symbols/Target %2.sym").arg(Firmware).arg(build);
    if (QFileInfo(perBuild).isFile())
        return perBuild;
    return Firmware + QStringLiteral("/Output/Target.sym");
}

// The empty table of build 0 means there is a table to search before the first SetBuild.
TSymbols::TSymbols() : FTable(std::make_shared<TSymbolTable>(0))
{
    // Every instance installs the same function, so a creator that loses the race changes nothing.
    SetAddressNameResolver(ResolveAddressName);
}

TSymbols &TSymbols::Instance()
{
    return *TSingleton<TSymbols>::Instance();
}

TSymbolTablePtr TSymbols::Table() const
{
    // The lock covers only the copying of the pointer; searches run on the copy without it.
    const std::lock_guard lock(FTableLock);
    return FTable;
}

std::uint32_t TSymbols::Build() const
{
    return Table()->Build();
}

void TSymbols::SetBuild(std::uint32_t build)
{
    // Makes reloads wait for each other while lookups go on with the old table. Build() takes
    // FTableLock itself, so it is called before that lock is held.
    const std::lock_guard reload(FReloadLock);
    if (build == Build())
        return;
    const auto table = std::make_shared<TSymbolTable>(build);
    std::exception_ptr error;
    try {
        LoadSymbolTable(TSymbolSources::FromRegistry(), *table);
    } catch (...) {
        // The error is held back until the table is installed. What was read up to then is
        // available under the new build, and a further call with the same build returns at once
        // without reading again.
        error = std::current_exception();
    }
    {
        const std::lock_guard lock(FTableLock);
        FTable = table;
    }
    if (error)
        std::rethrow_exception(error);
}

void TSymbols::ToStrings(TSymbDevice device, QStringList &value) const
{
    value = Table()->Names(device);
}

bool TSymbols::FindByName(const QString &name, TSymbDevice device, TSymbolPtr &symbol) const
{
    // The search and Shared must use the same table; fetching it twice could straddle a SetBuild.
    const TSymbolTablePtr table = Table();
    symbol = table->Shared(table->FindByName(name, device));
    return symbol != nullptr;
}

bool TSymbols::FindByAddr(std::uint32_t address, TSymbDevice device, TSymbolPtr &symbol) const
{
    const TSymbolTablePtr table = Table();
    symbol = table->Shared(table->FindByAddr(address, device));
    return symbol != nullptr;
}

bool TSymbols::Find(const QString &name, TSymbDevice device, TSymbolPtr &symbol) const
{
    const TSymbolTablePtr table = Table();
    symbol = table->Shared(table->Find(name, device));
    return symbol != nullptr;
}

bool TSymbols::FindAddrRange(std::uint32_t address, TSymbolPtr &symbol) const
{
    const TSymbolTablePtr table = Table();
    symbol = table->Shared(table->FindAddrRange(address));
    return symbol != nullptr;
}

TSymbolPtr TSymbols::GetSymbol(const QString &name, TSymbDevice device, unsigned size,
                               std::uint32_t &offset) const
{
    // The temporary table pointer lives until the call has returned, and the result then keeps
    // alive what it needs by itself.
    return Table()->GetSymbol(name, device, size, offset);
}
