#pragma once

#include "templateproc/markdown/Md.CharSet.h"
#include "templateproc/markdown/Md.Generator.h"

#include <memory>
#include <typeinfo>
#include <vector>

namespace Markdown {

class TFinder_;
class TSession;

// An owning list of generators in registration order.
class TGenerators
{
public:
    TGenerators() = default;
    virtual ~TGenerators();
    TGenerators(const TGenerators &) = delete;
    TGenerators &operator=(const TGenerators &) = delete;

    // Takes ownership; answers the generator.
    TGenerator_F *Add(TGenerator_F *Generator);
    void Init(TSession *Session);
    // The first member of exactly that class (subclasses do not match), or null.
    TGenerator_F *FindByClass(const std::type_info &Class) const;
    template <class T>
    T *FindByClass() const
    {
        return static_cast<T *>(FindByClass(typeid(T)));
    }
    int Count() const { return int(FItems.size()); }
    TGenerator_F *At(int Index) const { return FItems.at(std::size_t(Index)).get(); }
    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

private:
    std::vector<std::unique_ptr<TGenerator_F>> FItems;
};

// The five generator lists.
class TGeneratorsList_
{
public:
    TGeneratorsList_() = default;
    virtual ~TGeneratorsList_();
    TGeneratorsList_(const TGeneratorsList_ &) = delete;
    TGeneratorsList_ &operator=(const TGeneratorsList_ &) = delete;

    void Init(TSession *Session);

    TGenerators *InlineGenerators = nullptr;
    TGenerators *BlockGenerators = nullptr;
    TGenerators *BlockCodeGenerators = nullptr;
    TGenerators *AttributeGenerators = nullptr;
    TGenerators *DelegateGenerators = nullptr;

protected:
    // Takes ownership; answers the list.
    TGenerators *Append(TGenerators *List);

private:
    std::vector<std::unique_ptr<TGenerators>> FLists;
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
