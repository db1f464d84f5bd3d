#include "templateproc/markdown/Md.Finders.h"

#include "templateproc/markdown/Md.Element.h"
#include "templateproc/markdown/Md.Generators.h"
#include "templateproc/markdown/Md.Parser.h"
#include "templateproc/markdown/Md.Session.h"

namespace Markdown {

namespace {

int KeyAt(const TSession *session, int cursor)
{
    return session->Parser().At(cursor).unicode();
}

} // namespace

void TSimpleFinder::AddGenerator(TGenerator_F *Generator)
{
    if (Accepts(Generator))
        FGenerators.push_back(Generator);
}

TGenerator_F *TSimpleFinder::Seek(int &Cursor, TElement *Parent)
{
    return Scan(Cursor, Parent, FGenerators);
}

TGenerators &TBlockFinder::GeneratorList()
{
    return *FOwner.GeneratorsList->BlockGenerators;
}

bool TBlockFinder::Accepts(TGenerator_F *Generator) const
{
    return !Generator->Flags().testFlag(gfIsDelegated);
}

void TBlockFinder::AddGenerator(TGenerator_F *Generator)
{
    if (!Accepts(Generator))
        return;
    const TCharSet startChars = Generator->StartChars();
    if (!Generator->Flags().testFlag(gfNormal))
        FElseGenerators.push_back(Generator);
    else if (startChars.any())
        Table().Add(startChars, Generator);
    else
        FNormalGenerators.push_back(Generator);
    FStartChars |= startChars;
}

TGenerator_F *TBlockFinder::Seek(int &Cursor, TElement *Parent)
{
    TGenerator_ *parentGenerator = Parent->Generator();
    const TCharSet delimiter = parentGenerator ? parentGenerator->Delimiter(Parent) : TCharSet();
    int probe = Cursor;
    if (!FSession->Parser().CheckNormalIndent(probe, delimiter))
        return Scan(Cursor, Parent, FElseGenerators);
    Cursor = probe;
    if (TGenerator_F *generator = Table().Hash(KeyAt(FSession, Cursor), Cursor, Parent))
        return generator;
    return Scan(Cursor, Parent, FNormalGenerators);
}

TCharSet TBlockFinder::Maskable() const
{
    return FStartChars;
}

THashTable *TParaFinder::CreateHashTable()
{
    return new TCanHashTable();
}

TGenerators &TParaFinder::GeneratorList()
{
    return *FOwner.GeneratorsList->BlockGenerators;
}

bool TParaFinder::Accepts(TGenerator_F *Generator) const
{
    return Generator->StartChars().any();
}

void TParaFinder::AddGenerator(TGenerator_F *Generator)
{
    if (Accepts(Generator))
        Table().Add(Generator->StartChars(), Generator);
}

TGenerator_F *TParaFinder::Seek(int &Cursor, TElement *Parent)
{
    return Table().Hash(KeyAt(FSession, Cursor), Cursor, Parent);
}

TGenerators &TInlineFinder::GeneratorList()
{
    return *FOwner.GeneratorsList->InlineGenerators;
}

void TInlineFinder::RegisterGenerators(TGenerators &Generators)
{
    TFinder::RegisterGenerators(Generators);
    if (FOwner.TextGenerator)
        Table().Add(WordChars(), FOwner.TextGenerator);
    if (FOwner.CharGenerator)
        Table().Add(CharRange('!', 255), FOwner.CharGenerator);
    if (FOwner.UndefDetector)
        Table().Add(CharRange(0, 31) & ~FStartChars, FOwner.UndefDetector);
}

bool TInlineFinder::Accepts(TGenerator_F *Generator) const
{
    return !Generator->Flags().testFlag(gfCodeOnly);
}

void TInlineFinder::AddGenerator(TGenerator_F *Generator)
{
    if (!Accepts(Generator))
        return;
    const TCharSet startChars = Generator->StartChars();
    if (startChars.any())
        Table().Add(startChars, Generator);
    FStartChars |= startChars;
    FStoppChars |= Generator->StoppChars();
}

TGenerator_F *TInlineFinder::Seek(int &Cursor, TElement *Parent)
{
    return Table().Hash(KeyAt(FSession, Cursor), Cursor, Parent);
}

bool TInlineFinder::OpensNothingAt(int Cursor, TElement *Parent)
{
    const int key = KeyAt(FSession, Cursor);
    const THashBox *entry = Table().Entry(key < 256 ? key : 'A');
    return !entry || !entry->MayOpenAt(Cursor, Parent, FOwner);
}

TCharSet TInlineFinder::Maskable() const
{
    return FStartChars | FStoppChars;
}

TCharSet TInlineFinder::WordChars()
{
    return CharRange('0', '9') | CharRange('@', 'Z') | CharRange('a', 'z') | CharRange(128, 159) |
           CharRange(192, 214) | CharRange(216, 246) | CharRange(249, 255);
}

bool TInlineCodeFinder::Accepts(TGenerator_F *Generator) const
{
    return Generator->Flags().testFlag(gfInCode);
}

TGenerators &TBlockCodeFinder::GeneratorList()
{
    return *FOwner.GeneratorsList->BlockCodeGenerators;
}

void TBlockCodeFinder::RegisterGenerators(TGenerators &Generators)
{
    TSimpleFinder::RegisterGenerators(Generators);
    if (FOwner.UndefDetector)
        AddGenerator(FOwner.UndefDetector);
}

TGenerators &TAttributeFinder::GeneratorList()
{
    return *FOwner.GeneratorsList->AttributeGenerators;
}

} // namespace Markdown
