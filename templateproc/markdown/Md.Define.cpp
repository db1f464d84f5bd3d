/*
 * Keeps definitions by kind and finds them by name. Footnotes go into a plain list in the order
 * entered, the other kinds into lists kept sorted, so that a lookup is a binary search.
 * TDefineStore makes each list at the first entry of its kind.
 */
#include "templateproc/markdown/Md.Define.h"

#include "templateproc/markdown/Md.Elements.h"
#include "templateproc/markdown/Md.Session.h"

namespace Markdown {

TDefines::TDefines(TGenerator_ *Generator, int StartPos) : TElementOf(Generator, StartPos)
{
    FElements = std::make_unique<TElementList>(false);
}

void TDefines::Add(TElement *Element)
{
    FElements->Append(Element);
    Element->SetParent(this);
}

// Footnotes are not looked up by name here; they are reached as a whole list through
// TDefineStore::Footnotes.
TElement *TDefines::FindDefine(const QString &)
{
    return nullptr;
}

TDefineSet::~TDefineSet() = default;

void TDefineSet::Add(TElement *Element)
{
    // The lower bound lies before an equal name, and FindDefine looks at that same index, so a
    // later definition hides an earlier one.
    FElements->Insert(LowerBound(Element->Name()), Element);
}

TElement *TDefineSet::FindDefine(const QString &Reference)
{
    const int index = LowerBound(Reference);
    if (index < FElements->Count() && CompareElementNames(FElements->At(index), FSearch.get()) == 0)
        return FElements->At(index);
    return nullptr;
}

// The comparison takes two elements, so one search element is made once and renamed for each call.
// With the names a, c, e and the search for c: middle 1 is not less, high becomes 1; middle 0 is
// less, low becomes 1, the result.
int TDefineSet::LowerBound(const QString &Name) const
{
    if (!FSearch)
        FSearch = std::make_unique<TPseudo>(nullptr, 0);
    FSearch->SetName(Name);
    int low = 0;
    int high = FElements->Count();
    while (low < high) {
        const int middle = (low + high) / 2;
        if (CompareElementNames(FElements->At(middle), FSearch.get()) < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

TDefineStore::~TDefineStore()
{
    Clear();
}

void TDefineStore::Init(TSession *Session)
{
    FSession = Session;
}

void TDefineStore::Clear()
{
    for (auto &list : FDefinitions)
        list.reset();
}

void TDefineStore::EnterDefinition(TReference Reference, TElement *Element)
{
    auto &list = FDefinitions[std::size_t(Reference)];
    if (!list) {
        TGenerator_ *generator = FSession && FSession->Body() ? FSession->Body()->Generator() : nullptr;
        if (Reference == refFoots)
            list = std::make_unique<TDefines>(generator, 0);
        else
            list = std::make_unique<TDefineSet>(generator, 0);
    }
    list->Add(Element);
}

TElement *TDefineStore::Find(TReference Reference, const QString &Name) const
{
    const auto &list = FDefinitions[std::size_t(Reference)];
    return list ? list->FindDefine(Name) : nullptr;
}

TDefines *TDefineStore::Footnotes() const
{
    return FDefinitions[refFoots].get();
}

TElement *TDefineStore::Include(const QString &Path)
{
    return FSession->Include(Path);
}

} // namespace Markdown
