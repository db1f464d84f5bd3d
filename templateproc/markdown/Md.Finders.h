#pragma once

#include "templateproc/markdown/Md.Finder.h"

namespace Markdown {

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

} // namespace Markdown
