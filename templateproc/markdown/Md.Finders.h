#pragma once

#include "templateproc/markdown/Md.CharSet.h"
#include "templateproc/markdown/Md.Generator.Detection.h"
#include "templateproc/markdown/Md.Generators.h"

#include <array>
#include <memory>
#include <typeinfo>
#include <vector>

namespace Markdown {

class TElement;
class TFinders_;
class THashTable;
class TSession;

using TGeneratorRefs = std::vector<TGenerator_F *>;

// An entry of the character table.
class THashBox
{
public:
    virtual ~THashBox() = default;
    // Adds the generator under Key; an entry that must become a list replaces itself in the table.
    virtual void Add(int Key, TGenerator_F *Generator, THashTable &Table) = 0;
    virtual TGenerator_F *Hash(int &Cursor, TElement *Parent) = 0;
    // Whether a generator of the entry other than Except's fallbacks might open at the cursor.
    virtual bool MayOpenAt(int Cursor, TElement *Parent, const TFinders_ &Except) const = 0;
};

// One generator, asked with Detection.
class THashItem : public THashBox
{
public:
    explicit THashItem(TGenerator_F *Generator = nullptr) : FGenerator(Generator) {}
    void Add(int Key, TGenerator_F *Generator, THashTable &Table) override;
    TGenerator_F *Hash(int &Cursor, TElement *Parent) override;
    bool MayOpenAt(int Cursor, TElement *Parent, const TFinders_ &Except) const override;
    virtual THashBox *CreateList();
    TGenerator_F *Generator() const { return FGenerator; }

protected:
    TGenerator_F *FGenerator;
};

// One generator, asked with CanDetect.
class TCanHashItem : public THashItem
{
public:
    using THashItem::THashItem;
    TGenerator_F *Hash(int &Cursor, TElement *Parent) override;
    THashBox *CreateList() override;
};

// Several generators, tried in registration order with Detection.
class THashList : public THashBox
{
public:
    void Add(int Key, TGenerator_F *Generator, THashTable &Table) override;
    TGenerator_F *Hash(int &Cursor, TElement *Parent) override;
    bool MayOpenAt(int Cursor, TElement *Parent, const TFinders_ &Except) const override;
    const TGeneratorRefs &Generators() const { return FGenerators; }

protected:
    TGeneratorRefs FGenerators;
};

// Several generators, tried in registration order with CanDetect.
class TCanHashList : public THashList
{
public:
    TGenerator_F *Hash(int &Cursor, TElement *Parent) override;
};

// The generators by the character at the cursor: 256 entries; characters above 255 use the entry of "A".
class THashTable
{
public:
    virtual ~THashTable() = default;
    virtual THashBox *CreateItem();
    // In the header: the inline finder asks for nearly every element read.
    TGenerator_F *Hash(int Key, int &Cursor, TElement *Parent)
    {
        THashBox *entry = FTable[std::size_t(Key < 256 ? Key : 'A')].get();
        return entry ? entry->Hash(Cursor, Parent) : nullptr;
    }

    void Add(const TCharSet &Keys, TGenerator_F *Generator);
    // The table takes List and frees the entry it replaces.
    void ReplaceEntry(int Key, THashBox *List);
    THashBox *Entry(int Key) const { return FTable[std::size_t(Key)].get(); }

private:
    std::array<std::unique_ptr<THashBox>, 256> FTable;
};

// The table whose entries ask CanDetect.
class TCanHashTable : public THashTable
{
public:
    THashBox *CreateItem() override;
};

// Answers which generator takes the source at the cursor for one kind of content.
class TFinder_
{
public:
    explicit TFinder_(TFinders_ &Owner) : FOwner(Owner) {}
    virtual ~TFinder_() = default;
    TFinder_(const TFinder_ &) = delete;
    TFinder_ &operator=(const TFinder_ &) = delete;

    virtual void RegisterGenerators(TGenerators &Generators) = 0;
    virtual TGenerators &GeneratorList() = 0;
    virtual void Init(TSession *Session);
    // The generator whose detection succeeded (the cursor behind its markup), or null.
    virtual TGenerator_F *Seek(int &Cursor, TElement *Parent) = 0;
    // The characters a backslash masks because of this finder's generators.
    virtual TCharSet Maskable() const;
    // Whether none of the finder's generators but the fallbacks might open at the cursor, asked without
    // effect; by default not known.
    virtual bool OpensNothingAt(int Cursor, TElement *Parent);

    void AddGenerators() { RegisterGenerators(GeneratorList()); }
    TSession *Session() const { return FSession; }

protected:
    TFinders_ &FOwner;
    TSession *FSession = nullptr;
};

class TFinder : public TFinder_
{
public:
    using TFinder_::TFinder_;
    void RegisterGenerators(TGenerators &Generators) override;
    virtual void AddGenerator(TGenerator_F *Generator) = 0;
    virtual bool Accepts(TGenerator_F *Generator) const;

    // The first generator whose Detection succeeds, in list order.
    template <class List>
    static TGenerator_F *Scan(int &Cursor, TElement *Parent, const List &Generators);
    // The first generator whose CanDetect succeeds on a copy of the cursor.
    template <class List>
    static TGenerator_F *CanScan(int &Cursor, TElement *Parent, const List &Generators);
};

class THashFinder : public TFinder
{
public:
    explicit THashFinder(TFinders_ &Owner);
    ~THashFinder() override;
    virtual THashTable *CreateHashTable();
    // The table, created on first use (a constructor cannot reach the subclass's creator).
    THashTable &Table()
    {
        if (!FHashTable)
            FHashTable.reset(CreateHashTable());
        return *FHashTable;
    }

protected:
    std::unique_ptr<THashTable> FHashTable;
};

template <class List>
TGenerator_F *TFinder::Scan(int &Cursor, TElement *Parent, const List &Generators)
{
    for (const auto &generator : Generators)
        if (generator->Detection(Cursor, Parent))
            return &*generator;
    return nullptr;
}

template <class List>
TGenerator_F *TFinder::CanScan(int &Cursor, TElement *Parent, const List &Generators)
{
    for (const auto &generator : Generators) {
        int probe = Cursor;
        if (generator->CanDetect(probe, Parent))
            return &*generator;
    }
    return nullptr;
}

// Scans its own list of generators in registration order.
class TSimpleFinder : public TFinder
{
public:
    using TFinder::TFinder;
    void AddGenerator(TGenerator_F *Generator) override;
    TGenerator_F *Seek(int &Cursor, TElement *Parent) override;

protected:
    TGeneratorRefs FGenerators;
};

// Blocks: by the first character after the normal indent, else the generators without normal indent.
class TBlockFinder : public THashFinder
{
public:
    using THashFinder::THashFinder;
    TGenerators &GeneratorList() override;
    bool Accepts(TGenerator_F *Generator) const override;
    void AddGenerator(TGenerator_F *Generator) override;
    TGenerator_F *Seek(int &Cursor, TElement *Parent) override;
    TCharSet Maskable() const override;

protected:
    TCharSet FStartChars;
    TGeneratorRefs FNormalGenerators;
    TGeneratorRefs FElseGenerators;
};

// Whether a block can start at the cursor (paragraph interruption); the cursor does not move.
class TParaFinder : public THashFinder
{
public:
    using THashFinder::THashFinder;
    THashTable *CreateHashTable() override;
    TGenerators &GeneratorList() override;
    bool Accepts(TGenerator_F *Generator) const override;
    void AddGenerator(TGenerator_F *Generator) override;
    TGenerator_F *Seek(int &Cursor, TElement *Parent) override;
};

// Inline content: the generators of the character, then text, character and control-character fallbacks.
class TInlineFinder : public THashFinder
{
public:
    using THashFinder::THashFinder;
    TGenerators &GeneratorList() override;
    void RegisterGenerators(TGenerators &Generators) override;
    bool Accepts(TGenerator_F *Generator) const override;
    void AddGenerator(TGenerator_F *Generator) override;
    TGenerator_F *Seek(int &Cursor, TElement *Parent) override;
    TCharSet Maskable() const override;
    bool OpensNothingAt(int Cursor, TElement *Parent) override;

    // The characters that begin a word: digits, "@".."Z", letters and the letters of 128..255.
    static TCharSet WordChars();

protected:
    TCharSet FStartChars;
    TCharSet FStoppChars;
};

// Inside inline code: only the generators marked for code.
class TInlineCodeFinder : public TInlineFinder
{
public:
    using TInlineFinder::TInlineFinder;
    bool Accepts(TGenerator_F *Generator) const override;
};

// Lines of code blocks: the block-code generators, then the undefined-character detector.
class TBlockCodeFinder : public TSimpleFinder
{
public:
    using TSimpleFinder::TSimpleFinder;
    TGenerators &GeneratorList() override;
    void RegisterGenerators(TGenerators &Generators) override;
};

// The inside of attribute blocks.
class TAttributeFinder : public TSimpleFinder
{
public:
    using TSimpleFinder::TSimpleFinder;
    TGenerators &GeneratorList() override;
};

// The generator lists, the finders and the generators the finders hold outside the lists. Owns them all.
class TFinders_
{
public:
    TFinders_() = default;
    virtual ~TFinders_();
    TFinders_(const TFinders_ &) = delete;
    TFinders_ &operator=(const TFinders_ &) = delete;

    // Binds every generator and finder to the session.
    void Init(TSession *Session);
    // Registers the generators with the finders and collects the maskable characters.
    void Build();
    // The generator that parses macro texts given from outside, created on first use.
    virtual TGenerator_F *MacroGenerator() = 0;

    int Count() const { return int(FFinders.size()); }
    TFinder_ *At(int Index) const { return FFinders.at(std::size_t(Index)).get(); }

    std::unique_ptr<TGeneratorsList_> GeneratorsList;
    TFinder_ *InlineFinder = nullptr;
    TFinder_ *InlineCodeFinder = nullptr;
    TFinder_ *BlockFinder = nullptr;
    TFinder_ *ParaFinder = nullptr;
    TFinder_ *BlockCodeFinder = nullptr;
    TFinder_ *AttributeFinder = nullptr;
    std::unique_ptr<TGenerator_F> AttribsDetectGenerator;
    TGenerator_F *TextGenerator = nullptr;
    TGenerator_F *CharGenerator = nullptr;
    TGenerator_F *UndefDetector = nullptr;
    std::unique_ptr<TGenerator_F> BodyGenerator;
    TCharSet MaskableChars;
    // The characters at which no inline markup begins or ends, the text and character generators reading
    // there alone: those that begin a word (PlainChars) and the other printable ones (InertChars).
    TCharSet PlainChars;
    TCharSet InertChars;

    // The text, character and control-character generators, which read where no other one does.
    bool IsFallback(const TGenerator_F *Generator) const
    {
        return Generator == TextGenerator || Generator == CharGenerator || Generator == UndefDetector;
    }

protected:
    // Takes ownership; answers the finder.
    TFinder_ *Append(TFinder_ *Finder);
    // Takes the generator lists and creates the six finders over them, in the order the scan asks them.
    void CreateFinders(std::unique_ptr<TGeneratorsList_> Lists);

    TGenerator_F *FMacroGenerator = nullptr;

private:
    std::vector<std::unique_ptr<TFinder_>> FFinders;
};

} // namespace Markdown
