#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

// The program's map: segments, the modules (compilation units) in them, their public symbols and
// line numbers, all in ascending address order as the map file gives them, searched by address.
// TMapFile reads the map file that the build writes beside the program (MapFile.Layout.h).

enum TSymbType
{
    stGlobal,
    stClass,
    stMember,
    stType,
};

struct TMapSymbol
{
    QString Name;
    std::uint64_t Addr = 0; // offset within the segment
    int Bind = -1;          // index of the enclosing type symbol in the module's list, -1 for none
    TSymbType Typ = stGlobal;
};

struct TNumber
{
    std::uint64_t Addr = 0;  // offset within the segment
    std::uint32_t Value = 0; // line number
};

struct TModule
{
    QString Name;
    std::uint64_t Addr = 0; // offset within the segment
    std::uint64_t Size = 0;
    std::vector<TMapSymbol> Symbols;
    std::vector<TNumber> Numbers;
};

struct TSegment
{
    QString Name;  // the segment's class ("CODE")
    QString Ident; // the section (".text")
    int ID = 0;
    std::uint64_t Addr = 0; // absolute start address
    std::uint64_t Size = 0;
    std::vector<TModule> Modules;
};

class TUniqueNames;

class TMap
{
public:
    struct TResult
    {
        QString Segment;
        QString Module;
        QString Symbol;
        std::uint64_t SymbOffs = 0; // offset from the symbol
        TSymbType SymbType = stGlobal;
        std::uint64_t SymbAddr = 0; // offset in the segment
        std::uint32_t Number = 0;   // line number, 0 for none
        std::uint64_t NumOffs = 0;  // offset from that line's address
    };

    explicit TMap(QString name);
    ~TMap();

    const QString &Name() const { return FName; }
    std::vector<TSegment> &Segments() { return FSegments; }
    const std::vector<TSegment> &Segments() const { return FSegments; }
    TUniqueNames *Names() const { return FNames.get(); }
    void SetNames(std::unique_ptr<TUniqueNames> names);

    // Looks Addr up; true when a module holds it. An address outside the map answers false with an
    // empty result.
    bool MapAddress(std::uint64_t addr, TResult &result) const;
    // By Name or Ident; nullptr when absent.
    TSegment *FindSegment(const QString &name);
    // The index of the first module of that name, or -1.
    static int FindModule(const TSegment &segment, const QString &name);
    // The index of the symbol with that name and bind, or -1.
    static int FindSymbol(const TModule &module, const QString &symbolName, int symbolBind);

private:
    friend class TUniqueNames;

    QString FName;
    std::vector<TSegment> FSegments;
    std::unique_ptr<TUniqueNames> FNames;
};

// Lets equal names of a map share one string.
class TUniqueNames
{
public:
    explicit TUniqueNames(TMap &map);
    void Consolidate();

private:
    void Unique(QString &name);

    QHash<QString, int> FSymbolHash;
    QStringList FSymbolList;
    TMap &FMap;
};

struct TMapFileOptions
{
    bool NoBinding = false;  // member names are not split into their types
    bool HoldUnique = false; // the map keeps its name table after loading
};

class TMapFile
{
public:
    using TOptions = TMapFileOptions;

    // A fault of the file's content, with the number (from 1) and text of its line: the line is
    // skipped, the reading goes on.
    struct TError
    {
        int LineNr = 0;
        QString Line;
        QString Text;

        const QString &ErrorText() const { return Text; }
    };
    using TErrors = std::vector<TError>;

    explicit TMapFile(TOptions options = {});
    ~TMapFile();

    // Reads the file; a file that cannot be read raises EReadError naming it, faults of its content
    // are collected in Errors. The map is created by Load and belongs to the caller afterwards.
    void Load(const QString &fileName);

    std::unique_ptr<TMap> TakeMap() { return std::move(FMap); }
    const TErrors &Errors() const { return FErrors; }
    // Hands the collected faults over; the reader forgets them.
    TErrors TakeErrors() { return std::move(FErrors); }

private:
    void ParseSegment(const QString &line);
    void ParseModule(const QString &line);
    void ParsePublic(const QString &line);
    void ParseLineHeader(const QString &line);
    void ParseLineNumbers(const QString &line);
    void BindMembers();
    TSegment *SegmentOfId(int id);
    // The segment of the id at the start of a line; nullptr with the fault recorded.
    TSegment *SegmentOfLine(const QString &line);
    TModule *ModuleOfAddress(TSegment &segment, std::uint64_t address);
    void AddError(const QString &text);

    std::unique_ptr<TMap> FMap;
    TOptions FOptions;
    TErrors FErrors;
    TSegment *FLastSegment = nullptr;
    TModule *FLastModule = nullptr;
    QStringList FLines;
    int FLineNr = 0;
    QString FSourceName;
    TModule *FSourceModule = nullptr;
};
