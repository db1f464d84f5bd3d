/*
 * Chooses the generator for a character through a table with one slot for each code from 0 to 255.
 * A slot begins as an item with a single generator and is replaced by a list once a second one
 * claims the same key. The plain boxes run detection itself, while the Can boxes only ask whether
 * detection would succeed.
 */
#include "templateproc/markdown/Md.Finder.h"

#include "templateproc/markdown/Md.Generators.h"

#include <algorithm>

namespace Markdown {

// The first generator is stored in the item; the second makes a list that takes the old one first,
// so registration order is kept.
void THashItem::Add(int Key, TGenerator_F *Generator, THashTable &Table)
{
    if (!FGenerator) {
        FGenerator = Generator;
        return;
    }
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
    // Fallback generators of the given owner do not count as opening something.
    return FGenerator && !Except.IsFallback(FGenerator) && FGenerator->MayOpenAt(Cursor, Parent);
}

THashBox *THashItem::CreateList()
{
    return new THashList();
}

TGenerator_F *TCanHashItem::Hash(int &Cursor, TElement *Parent)
{
    // The test works on a copy, so the caller's cursor stays put.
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
    for (int key = 0; key < 256; ++key) {
        if (!Keys.test(std::size_t(key)))
            continue;
        // A generator with three start characters lands in three slots; untouched slots stay null.
        auto &entry = FTable[std::size_t(key)];
        if (!entry)
            entry.reset(CreateItem());
        entry->Add(key, Generator, *this);
    }
}

void THashTable::ReplaceEntry(int Key, THashBox *List)
{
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
    return TCharSet();
}

bool TFinder_::OpensNothingAt(int, TElement *)
{
    // The base class can rule nothing out, so it answers false.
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

} // namespace Markdown
