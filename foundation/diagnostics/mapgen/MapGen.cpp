// morv_mapgen: writes the map file of a linked program that the exception hook reads to resolve
// stack traces (layout in foundation/diagnostics/MapFile.Layout.h).
//
//   morv_mapgen <nm> <readelf> <program> <linker map> <output map>
//
// The modules are the program's compilation units as the linker placed their code in ".text" (from
// the linker's own map, -Wl,-Map), the symbols come from nm, the line numbers from the program's
// debug line table (readelf). A module keeps only the lines of its own source file, so an address in
// code inlined from a header resolves to the line of the source that used it.
#include "foundation/base/SaveWhole.h"
#include "foundation/diagnostics/MapFile.Layout.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <vector>

namespace {

// One input section of the linker's map: where its code was placed, how long it is and which
// object file it came from.
struct TSection
{
    std::uint64_t Addr = 0;
    std::uint64_t Size = 0;
    QString Object;
};

struct TLine
{
    std::uint64_t Addr;
    std::uint32_t Number;
};

struct TPublic
{
    std::uint64_t Addr;
    QString Name;
};

// A stretch of code from one source, covering [Addr, End). A source whose code is scattered gets
// several runs with the same Name; Publics and Lines hold absolute addresses until WriteMap makes
// them offsets.
struct TModuleRun
{
    QString Name;
    QString Source; // file name of the unit's source, as the line table names it
    std::uint64_t Addr = 0;
    std::uint64_t End = 0;
    bool FirstOfName = true;
    std::vector<TPublic> Publics;
    std::vector<TLine> Lines;
};

[[noreturn]] void Fail(const QString &message)
{
    std::fprintf(stderr, "morv_mapgen: %s\n", qPrintable(message));
    std::exit(1);
}

// Waits without a time limit and returns the whole standard output. A tool that cannot be started,
// crashes or exits with a code other than 0 ends the program, so no map is written from partial
// output.
QString Run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        Fail(QStringLiteral("%1 failed: %2")
                 .arg(program, QString::fromLocal8Bit(process.readAllStandardError())));
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Reads hexadecimal with or without "0x"; nullopt for text that is no number, which the map reader
// uses to tell addresses from words.
std::optional<std::uint64_t> Number(const QString &text)
{
    bool ok = false;
    const std::uint64_t value =
        text.startsWith(QLatin1String("0x")) ? text.mid(2).toULongLong(&ok, 16) : text.toULongLong(&ok, 16);
    return ok ? std::optional(value) : std::nullopt;
}

// "lib.a(Unit.cpp.o)" and "dir/Unit.cpp.o" both give "Unit.cpp".
QString SourceOf(const QString &object)
{
    QString name = object;
    if (name.endsWith(QLatin1Char(')'))) {
        // For "lib.a(Unit.cpp.o)" the bracket is at 5 of 17 characters, so 10 characters from
        // position 6 are taken: "Unit.cpp.o".
        const qsizetype open = name.lastIndexOf(QLatin1Char('('));
        name = name.mid(open + 1, name.size() - open - 2);
    }
    name = QFileInfo(name).fileName();
    if (name.endsWith(QLatin1String(".o")))
        name.chop(2);
    return name;
}

QString ModuleNameOf(const QString &source)
{
    // Only the last extension goes: "my.part.cpp" becomes "my.part". A dot in first place is no
    // extension, and a name without a dot stays whole.
    const qsizetype dot = source.lastIndexOf(QLatin1Char('.'));
    QString name = dot > 0 ? source.left(dot) : source;
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    return name;
}

// The output section ".text" and the input sections placed in it, from the linker's map.
std::vector<TSection> ReadLinkerMap(const QString &fileName, TSection &text)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        Fail(QStringLiteral("cannot read %1").arg(fileName));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    std::vector<TSection> sections;
    bool inText = false;
    QString pendingName;
    for (const QString &line : lines) {
        // A line starting in column 1 opens another output section or heading, so it also ends
        // ".text". Sizes that cannot be read become 0, which main refuses.
        if (!line.isEmpty() && !line[0].isSpace()) {
            const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            inText = fields.value(0) == QLatin1String(".text");
            if (inText && fields.size() >= 3) {
                text.Addr = Number(fields[1]).value_or(0);
                text.Size = Number(fields[2]).value_or(0);
            }
            continue;
        }
        if (!inText)
            continue;
        const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (fields.isEmpty())
            continue;
        // Input sections are indented by one blank and begin with a dot. Patterns, fill entries
        // and symbol lines look different and are passed over unless a long section name is
        // waiting for its second line.
        if (line.startsWith(QLatin1String(" ."))) {
            if (fields.size() == 1) {
                pendingName = fields[0]; // a long section name: address, size and file follow
                continue;
            }
            pendingName.clear();
            // " .text 0x401000 0x20 dir/Unit.cpp.o" gives address, size and object. The fields
            // from the fourth on are joined again because a path may hold blanks.
            if (fields.size() >= 4 && Number(fields[1]) && Number(fields[2]))
                sections.push_back(
                    {*Number(fields[1]), *Number(fields[2]), fields.mid(3).join(QLatin1Char(' '))});
            continue;
        }
        if (!pendingName.isEmpty() && fields.size() >= 3 && Number(fields[0]) && Number(fields[1])) {
            sections.push_back(
                {*Number(fields[0]), *Number(fields[1]), fields.mid(2).join(QLatin1Char(' '))});
            pendingName.clear();
        }
    }
    // Empty sections hold no address, yet one lying between two sections of the same source would
    // split their run in MakeModules.
    sections.erase(
        std::remove_if(sections.begin(), sections.end(), [](const TSection &s) { return s.Size == 0; }),
        sections.end());
    // MakeModules joins neighbours and ModuleAt searches by halving; both depend on ascending
    // addresses.
    std::sort(sections.begin(), sections.end(),
              [](const TSection &a, const TSection &b) { return a.Addr < b.Addr; });
    return sections;
}

// Joins consecutive sections of one source, gaps included. A.cpp at 1000h (20h long) and at 1030h
// (10h long) become one run from 1000h to 1040h; if B.cpp follows and then A.cpp again, that last
// part is a second run named A.
std::vector<TModuleRun> MakeModules(const std::vector<TSection> &sections)
{
    std::vector<TModuleRun> modules;
    std::map<QString, int> seen;
    for (const TSection &section : sections) {
        // A section that starts before the previous run ends is not joined to it, as End could
        // otherwise move backwards.
        if (!modules.empty() && modules.back().Source == SourceOf(section.Object) &&
            section.Addr >= modules.back().End) {
            modules.back().End = section.Addr + section.Size;
            continue;
        }
        TModuleRun module;
        module.Source = SourceOf(section.Object);
        module.Name = ModuleNameOf(module.Source);
        module.Addr = section.Addr;
        module.End = section.Addr + section.Size;
        // The count before the increment is 0 only for the first run of a name. Names have lost
        // folder and extension, so different sources can share one. A block of line numbers names
        // its module without an address, so only one run per name may own such a block.
        module.FirstOfName = seen[module.Name]++ == 0;
        modules.push_back(std::move(module));
    }
    return modules;
}

// Finds the first run starting beyond addr and steps back one. With runs 1000h-1040h and
// 1050h-1080h, 1044h leads to the first run but lies past its End, so the answer is nullptr. The
// pointer stays valid as long as the vector itself does not grow.
TModuleRun *ModuleAt(std::vector<TModuleRun> &modules, std::uint64_t addr)
{
    auto it = std::upper_bound(modules.begin(), modules.end(), addr,
                               [](std::uint64_t value, const TModuleRun &m) { return value < m.Addr; });
    if (it == modules.begin())
        return nullptr;
    --it;
    return addr < it->End ? &*it : nullptr;
}

// Gives each run its code symbols. nm lists them by address (-n), so every Publics list comes out
// ascending without a sort, and equal addresses stand next to each other. Names are demangled
// (-C).
void ReadSymbols(const QString &nm, const QString &program, std::vector<TModuleRun> &modules)
{
    const QStringList lines =
        Run(nm, {QStringLiteral("-n"), QStringLiteral("-C"), QStringLiteral("--defined-only"), program})
            .split(QLatin1Char('\n'));
    // All ones stands for "no symbol yet", so that a first symbol at address 0 would not be taken
    // for a repetition.
    std::uint64_t last = ~std::uint64_t(0);
    for (const QString &line : lines) {
        // "<address> <type> <name>"; the name may hold blanks.
        const qsizetype first = line.indexOf(QLatin1Char(' '));
        // In "0000000000401000 T main" the first blank is at 16, the type at 17 and the name
        // starts at 19.
        if (first < 0 || line.size() < first + 3)
            continue;
        // t and T mark symbols in code, w and W weak ones; symbols of other types are passed over.
        const QChar type = line[first + 1];
        if (type != QLatin1Char('t') && type != QLatin1Char('T') && type != QLatin1Char('w') &&
            type != QLatin1Char('W'))
            continue;
        const auto addr = Number(line.left(first));
        // Of several names for one address, such as the two forms of a constructor, the first one
        // nm lists is kept.
        if (!addr || *addr == last)
            continue;
        TModuleRun *module = ModuleAt(modules, *addr);
        if (!module)
            continue;
        last = *addr;
        module->Publics.push_back({*addr, line.mid(first + 3).trimmed()});
    }
}

// Gives each run the line entries of its own source, then sorts and thins them.
void ReadLines(const QString &readelf, const QString &program, std::vector<TModuleRun> &modules)
{
    const QStringList lines =
        Run(readelf, {QStringLiteral("--debug-dump=decodedline"), QStringLiteral("-W"), program})
            .split(QLatin1Char('\n'));
    // File name, line number and address. Headings and rows without a decimal line number do not
    // match and drop out here.
    static const QRegularExpression row(QStringLiteral("^(\\S+)\\s+(\\d+)\\s+0x([0-9a-fA-F]+)"));
    for (const QString &line : lines) {
        const QRegularExpressionMatch match = row.match(line);
        if (!match.hasMatch())
            continue;
        const std::uint64_t addr = match.captured(3).toULongLong(nullptr, 16);
        TModuleRun *module = ModuleAt(modules, addr);
        // The file name check drops rows from inlined headers. The lookup then falls back to the
        // last row of the unit's own source below the address.
        if (!module || !module->FirstOfName || QFileInfo(match.captured(1)).fileName() != module->Source)
            continue;
        module->Lines.push_back({addr, match.captured(2).toUInt()});
    }
    for (TModuleRun &module : modules) {
        auto &entries = module.Lines;
        // Stable, so that among rows of one address the first that readelf printed stays in front
        // and is the one kept below.
        std::stable_sort(entries.begin(), entries.end(),
                         [](const TLine &a, const TLine &b) { return a.Addr < b.Addr; });
        // Only where the line changes matters to a lookup of the last line at or below an address.
        std::vector<TLine> kept;
        // The entries (10h, 5), (10h, 6), (14h, 5), (18h, 7) shrink to (10h, 5) and (18h, 7).
        for (const TLine &entry : entries) {
            if (!kept.empty() && (kept.back().Addr == entry.Addr || kept.back().Number == entry.Number))
                continue;
            kept.push_back(entry);
        }
        entries = std::move(kept);
    }
}

QString Hex(std::uint64_t value)
{
    return QStringLiteral("%1").arg(value, MapLayout::AddressDigits, 16, QLatin1Char('0')).toUpper();
}

// Text that already reaches the column is returned unchanged; nothing is cut.
QString PadTo(QString text, int column)
{
    // Pads text (which starts at column 1) so that the next character lands on column.
    while (text.size() < column - 1)
        text += QLatin1Char(' ');
    return text;
}

// Builds the whole map in memory and saves it at the end. The segment line carries the absolute
// start of ".text"; all later addresses are offsets from it, so with a start of 401000h a module
// at 401200h is written as 200h.
void WriteMap(const QString &fileName, const TSection &text, const std::vector<TModuleRun> &modules)
{
    using namespace MapLayout;
    QString out;
    QTextStream stream(&out);
    const QString id = QStringLiteral("0001");
    // The blanks follow from AddressDigits, so that "Length" stands above its column for any digit
    // count.
    stream << " Start" << QString(AddressDigits + 1, QLatin1Char(' ')) << "Length"
           << QString(AddressDigits - 3, QLatin1Char(' ')) << "Name                    Class\n";
    QString segment = PadTo(QLatin1Char(' ') + id + QLatin1Char(':') + Hex(text.Addr) + QLatin1Char(' ') +
                                Hex(text.Size) + QLatin1Char('H'),
                            SegmentIdentColumn);
    stream << PadTo(segment + QStringLiteral(".text"), SegmentNameColumn) << "CODE\n\n";

    stream << "Detailed map of segments\n\n";
    for (const TModuleRun &module : modules)
        stream << QLatin1Char(' ') << id << QLatin1Char(':') << Hex(module.Addr - text.Addr)
               << QLatin1Char(' ') << Hex(module.End - module.Addr)
               << " C=CODE     S=.text    G=(none)   M=" << module.Name << '\n';

    std::vector<std::pair<QString, std::uint64_t>> byName;
    for (const TModuleRun &module : modules)
        for (const TPublic &symbol : module.Publics)
            byName.emplace_back(module.Name + QLatin1Char('.') + symbol.Name, symbol.Addr);
    // Pairs compare by name first and by address second, so equal names come out in address order.
    std::sort(byName.begin(), byName.end());
    const auto publicLine = [&](std::uint64_t addr, const QString &name) {
        return PadTo(QLatin1Char(' ') + id + QLatin1Char(':') + Hex(addr - text.Addr), PublicNameColumn) +
               name + '\n';
    };
    // The by-name block is not read back, but a header needs a block after it.
    stream << "\n\n  Address             Publics by Name\n\n";
    for (const auto &[name, addr] : byName)
        stream << publicLine(addr, name);
    // Needs no sort: the runs ascend by address, and so do the symbols within each.
    stream << "\n\n  Address             Publics by Value\n\n";
    for (const TModuleRun &module : modules)
        for (const TPublic &symbol : module.Publics)
            stream << publicLine(symbol.Addr, module.Name + QLatin1Char('.') + symbol.Name);
    stream << '\n';

    constexpr int EntriesPerLine = 4;
    for (const TModuleRun &module : modules) {
        // No heading without entries, which also covers the later runs of a repeated name.
        if (module.Lines.empty())
            continue;
        stream << "\nLine numbers for " << module.Name << '(' << module.Source << ") segment .text\n\n";
        for (std::size_t i = 0; i < module.Lines.size(); ++i) {
            const TLine &entry = module.Lines[i];
            stream << QStringLiteral("%1").arg(entry.Number, 6) << QLatin1Char(' ') << id << QLatin1Char(':')
                   << Hex(entry.Addr - text.Addr);
            // Breaks after every fourth entry and after the last: six entries give lines of four
            // and two, eight give two full lines and no empty one.
            if ((i + 1) % EntriesPerLine == 0 || i + 1 == module.Lines.size())
                stream << '\n';
        }
    }
    // The stream buffers; without the flush the end of the text could be missing from out.
    stream.flush();

    if (const auto error = SaveWhole(fileName, out.toUtf8()))
        Fail(QStringLiteral("cannot write %1: %2").arg(fileName, *error));
}

} // namespace

// Answers 2 for a wrong call; Fail ends with 1, and 0 means the map was written.
int main(int argc, char **argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: morv_mapgen <nm> <readelf> <program> <linker map> <output map>\n");
        return 2;
    }
    const QString nm = QString::fromLocal8Bit(argv[1]);
    const QString readelf = QString::fromLocal8Bit(argv[2]);
    const QString program = QString::fromLocal8Bit(argv[3]);
    TSection text;
    // ReadLinkerMap fills text through its reference parameter, so text has its values only after
    // this line.
    std::vector<TModuleRun> modules = MakeModules(ReadLinkerMap(QString::fromLocal8Bit(argv[4]), text));
    if (modules.empty() || text.Size == 0)
        Fail(QStringLiteral("no code section in the linker map"));
    // ReadSymbols and ReadLines add to the runs in place; both must be done before WriteMap, which
    // only reads them.
    ReadSymbols(nm, program, modules);
    ReadLines(readelf, program, modules);
    WriteMap(QString::fromLocal8Bit(argv[5]), text, modules);
    return 0;
}
