/*
 * Decides which generator handles the text at the cursor in each context: block, paragraph,
 * inline, code or attribute. CreateFinders must run first, since Init and Build walk the finders
 * it made. Build lets each finder sort its generators into a table keyed by character or into
 * plain lists, and then derives the character sets that separate ordinary text from markup. After
 * that, Seek reads the character at the cursor through the session and returns a matching
 * generator or null.
 */
#include "templateproc/markdown/Md.Finders.h"

#include "templateproc/markdown/Md.Element.h"
#include "templateproc/markdown/Md.Parser.h"
#include "templateproc/markdown/Md.Session.h"

#include <algorithm>

namespace Markdown {

void THashItem::Add(int Key, TGenerator_F *Generator, THashTable &Table)
{
    if (!FGenerator) {
        FGenerator = Generator;
        return;
    }
    // CreateList is virtual so that a slot keeps its manner of asking when it grows: a
    // TCanHashItem turns into a TCanHashList, not into a list that runs detection.
    THashBox *list = CreateList();
    list->Add(Key, FGenerator, Table);
    list->Add(Key, Generator, Table);
    // Frees this item: nothing may follow.
    Table.ReplaceEntry(Key, list);
}

TGenerator_F *THashItem::Hash(int &Cursor, TElement *Parent)
{
    return FGenerator && FGenerator->Detection(Cursor, Parent) ? FGenerator : nullptr;
}

bool THashItem::MayOpenAt(int Cursor, TElement *Parent, const TFinders_ &Except) const
{
    // Fallbacks are left out because the question is whether markup may open here, not whether
    // some generator would take the character.
    return FGenerator && !Except.IsFallback(FGenerator) && FGenerator->MayOpenAt(Cursor, Parent);
}

THashBox *THashItem::CreateList()
{
    return new THashList();
}

TGenerator_F *TCanHashItem::Hash(int &Cursor, TElement *Parent)
{
    // Detection may move the cursor it is given, so a mere question gets a copy.
    int probe = Cursor;
    return FGenerator && FGenerator->CanDetect(probe, Parent) ? FGenerator : nullptr;
}

THashBox *TCanHashItem::CreateList()
{
    return new TCanHashList();
}

void THashList::Add(int, TGenerator_F *Generator, THashTable &)
{
    FGenerators.push_back(Generator);
}

TGenerator_F *THashList::Hash(int &Cursor, TElement *Parent)
{
    return TFinder::Scan(Cursor, Parent, FGenerators);
}

bool THashList::MayOpenAt(int Cursor, TElement *Parent, const TFinders_ &Except) const
{
    return std::any_of(FGenerators.begin(), FGenerators.end(), [&](TGenerator_F *generator) {
        return !Except.IsFallback(generator) && generator->MayOpenAt(Cursor, Parent);
    });
}

TGenerator_F *TCanHashList::Hash(int &Cursor, TElement *Parent)
{
    return TFinder::CanScan(Cursor, Parent, FGenerators);
}

THashBox *THashTable::CreateItem()
{
    return new THashItem();
}

void THashTable::Add(const TCharSet &Keys, TGenerator_F *Generator)
{
    // Keys stop at 255, so characters beyond that have no slot of their own.
    for (int key = 0; key < 256; ++key) {
        if (!Keys.test(std::size_t(key)))
            continue;
        auto &entry = FTable[std::size_t(key)];
        if (!entry)
            entry.reset(CreateItem());
        entry->Add(key, Generator, *this);
    }
}

void THashTable::ReplaceEntry(int Key, THashBox *List)
{
    // The table takes ownership of the list and deletes the box that was in the slot.
    FTable[std::size_t(Key)].reset(List);
}

THashBox *TCanHashTable::CreateItem()
{
    return new TCanHashItem();
}

void TFinder_::Init(TSession *Session)
{
    FSession = Session;
}

TCharSet TFinder_::Maskable() const
{
    // An empty set adds nothing to MaskableChars when Build collects from the finders.
    return TCharSet();
}

bool TFinder_::OpensNothingAt(int, TElement *)
{
    return false;
}

void TFinder::RegisterGenerators(TGenerators &Generators)
{
    for (const auto &generator : Generators)
        AddGenerator(generator.get());
}

bool TFinder::Accepts(TGenerator_F *) const
{
    return true;
}

THashFinder::THashFinder(TFinders_ &Owner) : TFinder(Owner)
{}

THashFinder::~THashFinder() = default;

THashTable *THashFinder::CreateHashTable()
{
    return new THashTable();
}

namespace {

// Returns the full 16-bit code, which can exceed 255, so it must not be used as a table index
// unchecked.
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
    // Generators without gfNormal are kept apart for lines that fail the indent check. The others
    // go into the table if they have start characters, or else into a list that is tried at any
    // character.
    if (!Generator->Flags().testFlag(gfNormal))
        FElseGenerators.push_back(Generator);
    else if (startChars.any())
        Table().Add(startChars, Generator);
    else
        FNormalGenerators.push_back(Generator);
    // Done in all three cases, so Maskable also covers the generators that are not in the table.
    FStartChars |= startChars;
}

TGenerator_F *TBlockFinder::Seek(int &Cursor, TElement *Parent)
{
    TGenerator_ *parentGenerator = Parent->Generator();
    const TCharSet delimiter = parentGenerator ? parentGenerator->Delimiter(Parent) : TCharSet();
    // The indent check works on a copy. If it fails, the other generators still see the line from
    // its original start, indentation included.
    int probe = Cursor;
    if (!FSession->Parser().CheckNormalIndent(probe, delimiter))
        return Scan(Cursor, Parent, FElseGenerators);
    Cursor = probe;
    // Generators keyed by this character come before those without start characters, which are
    // tried only if the slot yields nothing.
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
    // This table asks whether a block could start here and leaves the actual detection to others.
    return new TCanHashTable();
}

TGenerators &TParaFinder::GeneratorList()
{
    return *FOwner.GeneratorsList->BlockGenerators;
}

bool TParaFinder::Accepts(TGenerator_F *Generator) const
{
    // The table is the only store of this finder, so a generator without start characters could
    // not be found in it.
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
    // The order matters, because a slot keeps its generators as they were added: markup first,
    // then text, then single characters. For 'a' the text generator comes before the character
    // generator; '*' is no word character and gets only the latter. A blank, code 32, lies outside
    // these ranges and depends on a generator that names it.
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
    // Stop characters get no slot, but they count as markup in Maskable, so that a run of plain
    // text does not swallow them.
    FStoppChars |= Generator->StoppChars();
}

TGenerator_F *TInlineFinder::Seek(int &Cursor, TElement *Parent)
{
    return Table().Hash(KeyAt(FSession, Cursor), Cursor, Parent);
}

bool TInlineFinder::OpensNothingAt(int Cursor, TElement *Parent)
{
    const int key = KeyAt(FSession, Cursor);
    // A character above 255, such as code 20013, is judged by the slot of 'A', as an ordinary
    // letter would be. The cursor still points at the real character.
    const THashBox *entry = Table().Entry(key < 256 ? key : 'A');
    return !entry || !entry->MayOpenAt(Cursor, Parent, FOwner);
}

TCharSet TInlineFinder::Maskable() const
{
    return FStartChars | FStoppChars;
}

TCharSet TInlineFinder::WordChars()
{
    // '@' is let in with the capitals. Codes 160 to 191 are not word characters, so Build puts
    // them among the inert ones unless they are markup.
    return CharRange('0', '9') | CharRange('@', 'Z') | CharRange('a', 'z') | CharRange(128, 159) |
           CharRange(192, 214) | CharRange(216, 246) | CharRange(249, 255);
}

bool TInlineCodeFinder::Accepts(TGenerator_F *Generator) const
{
    // Replaces the inline rule instead of adding to it, so generators meant for code only are
    // accepted here.
    return Generator->Flags().testFlag(gfInCode);
}

TGenerators &TBlockCodeFinder::GeneratorList()
{
    return *FOwner.GeneratorsList->BlockCodeGenerators;
}

void TBlockCodeFinder::RegisterGenerators(TGenerators &Generators)
{
    TSimpleFinder::RegisterGenerators(Generators);
    // Added last, so the regular generators of code blocks stand before it in the list.
    if (FOwner.UndefDetector)
        AddGenerator(FOwner.UndefDetector);
}

TGenerators &TAttributeFinder::GeneratorList()
{
    return *FOwner.GeneratorsList->AttributeGenerators;
}

TFinders_::~TFinders_() = default;

void TFinders_::Init(TSession *Session)
{
    if (GeneratorsList)
        GeneratorsList->Init(Session);
    if (AttribsDetectGenerator)
        AttribsDetectGenerator->Init(Session);
    if (BodyGenerator)
        BodyGenerator->Init(Session);
    for (const auto &finder : FFinders)
        finder->Init(Session);
}

void TFinders_::Build()
{
    for (const auto &finder : FFinders) {
        finder->AddGenerators();
        // Has to follow AddGenerators, which fills the sets that Maskable returns.
        MaskableChars |= finder->Maskable();
    }
    // Without an inline finder every character counts as markup, which leaves both sets below
    // empty and nothing is taken for plain text.
    const TCharSet markup = InlineFinder ? InlineFinder->Maskable() : TCharSet().set();
    PlainChars = TInlineFinder::WordChars() & ~markup;
    // Holds characters that are neither part of words nor markup: '(' belongs here unless some
    // inline generator starts or stops with it.
    InertChars = CharRange('!', 255) & ~TInlineFinder::WordChars() & ~markup;
}

TFinder_ *TFinders_::Append(TFinder_ *Finder)
{
    // FFinders owns the finder; the returned pointer only gives access and is valid as long as the
    // entry is.
    FFinders.emplace_back(Finder);
    return Finder;
}

void TFinders_::CreateFinders(std::unique_ptr<TGeneratorsList_> Lists)
{
    GeneratorsList = std::move(Lists);
    InlineFinder = Append(new TInlineFinder(*this));
    InlineCodeFinder = Append(new TInlineCodeFinder(*this));
    BlockFinder = Append(new TBlockFinder(*this));
    ParaFinder = Append(new TParaFinder(*this));
    BlockCodeFinder = Append(new TBlockCodeFinder(*this));
    AttributeFinder = Append(new TAttributeFinder(*this));
}

} // namespace Markdown
