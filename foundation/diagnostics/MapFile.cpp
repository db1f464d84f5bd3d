/*
 * Reads a linker map into segments, modules, symbols and line numbers, and tells which of them an
 * address belongs to. TMapFile::Load walks the lines and hands each table row to its parser; the
 * order of the tables matters, since modules are filed under known segments, and symbols and line
 * numbers under known modules. Module, symbol and line addresses are offsets from the start of
 * their segment. The lookups need each list ascending by Addr, and nothing here sorts them, so the
 * map has to list them that way. Rows that do not fit are recorded as errors and skipped.
 */
#include "foundation/diagnostics/MapFile.h"

#include "foundation/base/Exceptions.h"
#include "foundation/diagnostics/MapFile.Layout.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <limits>

namespace {

// A type symbol made by the binding of member names carries this address, so that no address
// lookup ever lands on it.
constexpr std::uint64_t TypeSymbolAddress = std::numeric_limits<std::uint64_t>::max();

constexpr std::uint32_t MaxLineNumber = 65535;

QString Hex(std::uint64_t value)
{
    return QString::number(value, 16);
}

// A field of fixed columns (1-based) as an unsigned hexadecimal number; 0 when unreadable.
std::uint64_t HexField(const QString &line, int column, int length)
{
    return line.mid(column - 1, length).trimmed().toULongLong(nullptr, 16);
}

// The word starting at a column: up to the next blank or the line's end.
QString WordAt(const QString &line, int column)
{
    const QString rest = line.mid(column - 1);
    const qsizetype blank = rest.indexOf(QLatin1Char(' '));
    return blank < 0 ? rest : rest.left(blank);
}

// The last element whose Addr is at most offset, or nullptr.
template <class T>
const T *LastAtOrBelow(const std::vector<T> &list, std::uint64_t offset)
{
    // Finds the first entry above offset and steps back one: with entries at 0x10, 0x20 and 0x40,
    // offset 0x25 stops at 0x40 and gives 0x20. In an empty list, or below the first entry, there
    // is nothing to step back to.
    const auto it = std::upper_bound(list.begin(), list.end(), offset,
                                     [](std::uint64_t value, const T &entry) { return value < entry.Addr; });
    return it == list.begin() ? nullptr : &*(it - 1);
}

QString SegmentError(int id)
{
    return QCoreApplication::translate("MapFile", "Segment-ID %1 nicht gefunden").arg(id);
}

QString AddressError(const QString &segment, std::uint64_t address)
{
    return QCoreApplication::translate("MapFile", "Modul für Adresse %1 gibt es im %2-Segment nicht")
        .arg(Hex(address), segment);
}

} // namespace

TMap::TMap(QString name) : FName(std::move(name))
{}

TMap::~TMap() = default;

void TMap::SetNames(std::unique_ptr<TUniqueNames> names)
{
    FNames = std::move(names);
}

// False when no segment or module holds the address; a hit without a symbol or line number is
// still true. With a segment at 0x401000, address 0x401234 becomes offset 0x234. A module at 0x200
// of size 0x100 holds it, a symbol at 0x210 gives SymbOffs 0x24, and a line entry at 0x230 gives
// NumOffs 4.
bool TMap::MapAddress(std::uint64_t addr, TResult &result) const
{
    result = TResult();
    const auto segment = std::find_if(FSegments.begin(), FSegments.end(), [addr](const TSegment &s) {
        // Comparing the difference avoids computing Addr + Size, which could wrap at the top of
        // the 64-bit range.
        return s.Addr <= addr && addr - s.Addr < s.Size;
    });
    if (segment == FSegments.end())
        return false;
    const std::uint64_t offset = addr - segment->Addr;
    const TModule *module = LastAtOrBelow(segment->Modules, offset);
    if (!module || offset - module->Addr >= module->Size)
        return false;
    result.Segment = segment->Name;
    result.SymbAddr = offset;
    result.SymbOffs = offset;
    result.Module = module->Name;
    if (const TMapSymbol *symbol = LastAtOrBelow(module->Symbols, offset)) {
        result.Symbol = symbol->Name;
        result.SymbOffs = offset - symbol->Addr;
        result.SymbType = symbol->Typ;
        // Puts back the owners that BindMembers split off: Run bound to TBar, itself bound to
        // TFoo, becomes TFoo.TBar.Run. A negative Bind ends the chain.
        for (int bind = symbol->Bind; bind >= 0 && bind < int(module->Symbols.size());
             bind = module->Symbols[bind].Bind)
            result.Symbol = module->Symbols[bind].Name + QLatin1Char('.') + result.Symbol;
    }
    if (const TNumber *number = LastAtOrBelow(module->Numbers, offset)) {
        result.Number = number->Value;
        result.NumOffs = offset - number->Addr;
    }
    return true;
}

TSegment *TMap::FindSegment(const QString &name)
{
    for (TSegment &segment : FSegments)
        if (segment.Name == name || segment.Ident == name)
            return &segment;
    return nullptr;
}

int TMap::FindModule(const TSegment &segment, const QString &name)
{
    for (std::size_t i = 0; i < segment.Modules.size(); ++i)
        if (segment.Modules[i].Name == name)
            return int(i);
    return -1;
}

// The owner is part of the key, so two symbols named Run with different owners are kept apart.
int TMap::FindSymbol(const TModule &module, const QString &symbolName, int symbolBind)
{
    for (std::size_t i = 0; i < module.Symbols.size(); ++i)
        if (module.Symbols[i].Bind == symbolBind && module.Symbols[i].Name == symbolName)
            return int(i);
    return -1;
}

TUniqueNames::TUniqueNames(TMap &map) : FMap(map)
{
    FSymbolHash.reserve(20000);
}

// Replaces name by the first QString seen with the same text. Copies of a QString share their
// data, so a name repeated across the map is held in memory once.
void TUniqueNames::Unique(QString &name)
{
    const auto known = FSymbolHash.constFind(name);
    if (known != FSymbolHash.constEnd()) {
        name = FSymbolList[*known];
        return;
    }
    FSymbolHash.insert(name, int(FSymbolList.size()));
    FSymbolList.append(name);
}

void TUniqueNames::Consolidate()
{
    Unique(FMap.FName);
    for (TSegment &segment : FMap.FSegments) {
        Unique(segment.Name);
        Unique(segment.Ident);
        for (TModule &module : segment.Modules) {
            Unique(module.Name);
            for (TMapSymbol &symbol : module.Symbols)
                Unique(symbol.Name);
        }
    }
}

TMapFile::TMapFile(TOptions options) : FOptions(options)
{}

TMapFile::~TMapFile() = default;

// Quotes the line Load is working on, so it may be called only from inside the line loop;
// afterwards FLineNr can equal the number of lines. The stored number counts from 1.
void TMapFile::AddError(const QString &text)
{
    FErrors.push_back({FLineNr + 1, FLines[FLineNr], text});
}

void TMapFile::Load(const QString &fileName)
{
    // The file is opened before anything is replaced, so a failed open leaves the map of an
    // earlier call in place.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw EReadError(
            QCoreApplication::translate("MapFile", "Die Map-Datei \"%1\" kann nicht gelesen werden: %2")
                .arg(fileName, file.errorString()));
    FLines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    FMap = std::make_unique<TMap>(QFileInfo(fileName).completeBaseName());
    FLastSegment = nullptr;
    FLastModule = nullptr;
    FSourceModule = nullptr;

    enum
    {
        Between,
        AfterHeader,
        InData
    } phase = Between;
    // The table being read: 1 segments, 2 modules, 4 publics by value, 5 line numbers, 6 the end
    // of what is needed. It never goes back, so a header that comes too early or too late is not
    // recognised.
    int state = 0;
    for (FLineNr = 0; FLineNr < FLines.size() && state != 6; ++FLineNr) {
        const QString &line = FLines[FLineNr];
        if (line.trimmed().isEmpty()) {
            // A blank line ends a table only after a data row. A blank between the header and the
            // first row leaves AfterHeader in force, so that row is not mistaken for a header.
            if (phase == InData)
                phase = Between;
            continue;
        }
        if (phase == Between) {
            phase = AfterHeader;
            if (state == 0 && line.startsWith(QLatin1String(" Start")))
                state = 1;
            else if (state == 1 && line == QLatin1String("Detailed map of segments"))
                state = 2;
            else if (state == 2 && line == QLatin1String("  Address             Publics by Name"))
                state = 3;
            else if (state == 3 && line == QLatin1String("  Address             Publics by Value"))
                state = 4;
            else if ((state == 4 || state == 5) && line.startsWith(QLatin1String("Line numbers for"))) {
                state = 5;
                ParseLineHeader(line);
            } else if ((state == 4 || state == 5) && line.startsWith(QLatin1String("Bound resource files")))
                state = 6;
            continue;
        }
        phase = InData;
        switch (state) {
        case 1:
            ParseSegment(line);
            break;
        case 2:
            ParseModule(line);
            break;
        case 4:
            ParsePublic(line);
            break;
        case 5:
            ParseLineNumbers(line);
            break;
        default:
            break;
        }
    }
    if (!FOptions.NoBinding)
        BindMembers();
    // Follows the binding, which cuts names apart and adds owners, so that the final texts are
    // shared. Without HoldUnique the pool is freed here, and the names go on sharing their data.
    auto names = std::make_unique<TUniqueNames>(*FMap);
    names->Consolidate();
    if (FOptions.HoldUnique)
        FMap->SetNames(std::move(names));
}

TSegment *TMapFile::SegmentOfId(int id)
{
    if (FLastSegment && FLastSegment->ID == id)
        return FLastSegment;
    for (TSegment &segment : FMap->Segments())
        if (segment.ID == id) {
            FLastSegment = &segment;
            // Offsets start anew in each segment, so a remembered module of the former segment
            // could seem to hold an offset of this one.
            FLastModule = nullptr;
            return &segment;
        }
    return nullptr;
}

TSegment *TMapFile::SegmentOfLine(const QString &line)
{
    const int id = int(HexField(line, MapLayout::IdColumn, MapLayout::IdLength));
    TSegment *segment = SegmentOfId(id);
    if (!segment)
        AddError(SegmentError(id));
    return segment;
}

TModule *TMapFile::ModuleOfAddress(TSegment &segment, std::uint64_t address)
{
    const auto holds = [address](const TModule &m) { return m.Addr <= address && address - m.Addr < m.Size; };
    if (FLastModule && holds(*FLastModule))
        return FLastModule;
    const TModule *module = LastAtOrBelow(segment.Modules, address);
    // The nearest module below may end before the address: with a module at 0x200 of size 0x100,
    // address 0x350 lies 0x150 behind its start and so belongs to no module.
    if (!module || !holds(*module))
        return nullptr;
    FLastModule = const_cast<TModule *>(module);
    return FLastModule;
}

void TMapFile::ParseSegment(const QString &line)
{
    using namespace MapLayout;
    TSegment segment;
    segment.ID = int(HexField(line, IdColumn, IdLength));
    segment.Addr = HexField(line, AddressColumn, AddressDigits);
    segment.Size = HexField(line, SizeColumn, AddressDigits);
    segment.Ident = WordAt(line, SegmentIdentColumn);
    segment.Name = WordAt(line, SegmentNameColumn);
    // Adding a segment can move the vector's elements, which would leave both remembered pointers
    // dangling.
    FLastSegment = nullptr;
    FLastModule = nullptr;
    FMap->Segments().push_back(std::move(segment));
}

void TMapFile::ParseModule(const QString &line)
{
    using namespace MapLayout;
    TSegment *segment = SegmentOfLine(line);
    if (!segment)
        return;
    TModule module;
    module.Addr = HexField(line, AddressColumn, AddressDigits);
    module.Size = HexField(line, SizeColumn, AddressDigits);
    module.Name = WordAt(line, ModuleNameColumn);
    // Only this segment's module list grows here, so the remembered segment stays valid and just
    // the module pointer is dropped.
    FLastModule = nullptr;
    segment->Modules.push_back(std::move(module));
}

void TMapFile::ParsePublic(const QString &line)
{
    using namespace MapLayout;
    TSegment *segment = SegmentOfLine(line);
    if (!segment)
        return;
    TMapSymbol symbol;
    symbol.Addr = HexField(line, AddressColumn, AddressDigits);
    QString name = line.mid(PublicNameColumn - 1).trimmed();
    TModule *module = ModuleOfAddress(*segment, symbol.Addr);
    if (!module) {
        AddError(AddressError(segment->Name, symbol.Addr));
        return;
    }
    if (!name.startsWith(module->Name)) {
        AddError(QCoreApplication::translate("MapFile", "Symbol \"%1\" gehört nicht zum Modul \"%2\"")
                     .arg(name, module->Name));
        return;
    }
    // Removes the module name and the dot behind it: in module Unit1, "Unit1.Run" leaves "Run".
    // "Unit1..TFoo.Run" leaves ".TFoo.Run", whose leading dot marks it as stClass and is removed
    // too. "Unit1..." leaves "..", which becomes "---".
    name.remove(0, module->Name.size() + 1);
    if (name == QLatin1String("..")) {
        name = QStringLiteral("---");
    } else if (name.startsWith(QLatin1Char('.'))) {
        name.remove(0, 1);
        symbol.Typ = stClass;
    }
    symbol.Name = name;
    module->Symbols.push_back(std::move(symbol));
}

void TMapFile::ParseLineHeader(const QString &line)
{
    constexpr int NameStart = 17; // 0-based: the module name starts at column 18
    // In "Line numbers for Unit1(Unit1.cpp) segment .text" the brackets are at 22 and 32, counted
    // from 0. The module is the text from 17 up to 22, the source the 9 characters from 23, and
    // the segment name starts at 42, ten characters after the closing bracket. Without a closing
    // bracket the segment name is empty.
    const qsizetype open = line.indexOf(QLatin1Char('('), NameStart);
    const qsizetype close = line.indexOf(QLatin1Char(')'), open + 1);
    const QString module = line.mid(NameStart, open < 0 ? -1 : open - NameStart).trimmed();
    FSourceName = open < 0 || close < 0 ? QString() : line.mid(open + 1, close - open - 1);
    const QString segmentName = close < 0 ? QString() : line.mid(close + 10, 10).trimmed();
    // The block's numbers are stored only into its own module: a block whose module is not in the
    // map stores nothing rather than filling another module with foreign line numbers.
    FSourceModule = nullptr;
    TSegment *segment = FMap->FindSegment(segmentName);
    const int index = segment ? TMap::FindModule(*segment, module) : -1;
    if (index < 0) {
        AddError(QCoreApplication::translate("MapFile", "Modul %1 gibt es im %2-Segment nicht")
                     .arg(module, segmentName));
        return;
    }
    // Stays valid through the line tables, because modules are added only in state 2.
    FSourceModule = &segment->Modules[index];
}

void TMapFile::ParseLineNumbers(const QString &line)
{
    using namespace MapLayout;
    if (!FSourceModule)
        return;
    // Each entry is 28 columns wide: a line number in the first seven, the segment id from column
    // 8 and the address from column 13. The second entry starts at column 29, which is k = 28.
    for (int k = 0; k < line.size(); k += LineEntryWidth) {
        int start = k;
        while (start < line.size() && line[start] == QLatin1Char(' '))
            ++start;
        if (start >= line.size())
            break;
        qsizetype end = line.indexOf(QLatin1Char(' '), start);
        if (end < 0)
            end = line.size();
        const std::uint64_t number = line.mid(start, end - start).toULongLong();
        const int id = int(HexField(line, k + LineIdOffset, IdLength));
        const std::uint64_t address = HexField(line, k + LineAddressOffset, AddressDigits);
        TSegment *segment = SegmentOfId(id);
        if (!segment) {
            AddError(SegmentError(id));
            continue;
        }
        TModule *module = ModuleOfAddress(*segment, address);
        if (!module) {
            AddError(AddressError(segment->Name, address));
            continue;
        }
        // Both checks run, so one entry can report two errors. Numbers up to 65535 are kept, which
        // makes the cast to 32 bits lossless.
        bool stored = true;
        if (number > MaxLineNumber) {
            AddError(QCoreApplication::translate("MapFile",
                                                 "Zeilen-Nummer %1 in Modul \"%2\" ist größer als 65535")
                         .arg(number)
                         .arg(module->Name));
            stored = false;
        }
        if (module != FSourceModule) {
            AddError(
                QCoreApplication::translate(
                    "MapFile", "Adresse der Zeilen-Nummer %1 für Modul \"%2\" liegt in Modul \"%3\"\r\n%4")
                    .arg(number)
                    .arg(FSourceModule->Name, module->Name, FSourceName));
            stored = false;
        }
        if (stored)
            FSourceModule->Numbers.push_back({address, std::uint32_t(number)});
    }
}

// Splits dotted names into a chain of owners linked by Bind, an index into the same module's
// symbols. "TFoo.TBar.Run" is first bound to TFoo and renamed "TBar.Run", then bound to a TBar
// that itself belongs to TFoo and renamed "Run". An owner that is not listed is added as a stType
// symbol. The symbol loop goes by index because the list grows under it.
void TMapFile::BindMembers()
{
    for (TSegment &segment : FMap->Segments()) {
        for (TModule &module : segment.Modules) {
            for (std::size_t i = 0; i < module.Symbols.size(); ++i) {
                for (;;) {
                    const QString &name = module.Symbols[i].Name;
                    qsizetype from = 0;
                    // A leading part in braces stays with the first name, and dots inside it do
                    // not split. Without a closing brace the name is left whole.
                    if (name.startsWith(QLatin1Char('{'))) {
                        from = name.indexOf(QLatin1Char('}'));
                        if (from < 0)
                            break;
                        ++from;
                    }
                    int depth = 0;
                    qsizetype dot = -1;
                    // Only a dot outside angle brackets separates an owner: "TList<A.B>.Add"
                    // splits into "TList<A.B>" and "Add".
                    for (qsizetype p = from; p < name.size() && dot < 0; ++p) {
                        if (name[p] == QLatin1Char('<'))
                            ++depth;
                        else if (name[p] == QLatin1Char('>'))
                            --depth;
                        else if (name[p] == QLatin1Char('.') && depth == 0)
                            dot = p;
                    }
                    if (dot < 0)
                        break;
                    const QString owner = name.left(dot);
                    const QString rest = name.mid(dot + 1);
                    TMapSymbol &symbol = module.Symbols[i];
                    if (symbol.Typ == stGlobal)
                        symbol.Typ = stMember;
                    int index = TMap::FindSymbol(module, owner, symbol.Bind);
                    if (index < 0) {
                        // Appended at the end with the highest possible address, the new owner
                        // keeps the list ascending, as LastAtOrBelow needs it.
                        index = int(module.Symbols.size());
                        module.Symbols.push_back({owner, TypeSymbolAddress, symbol.Bind, stType});
                    }
                    // Indexed afresh instead of through the reference above, which dangles when
                    // adding the owner has moved the vector's elements.
                    module.Symbols[i].Bind = index;
                    module.Symbols[i].Name = rest;
                }
            }
        }
    }
}
