/*
 * Implements the element tree that parsing fills and that is finally written as XML. An element is
 * open until Close sets its end; BuildNode then gives it a tag of its own only if it was neither
 * canceled nor ignored and has an element name. TComplex holds children and passes most operations
 * down to them, while TSingle refuses children. The name and the attributes lie in extras that are
 * allocated at first need. Lists and vectors at the bottom store plain pointers, and a list frees
 * its elements only if it owns them.
 */
#include "templateproc/markdown/Md.Element.h"

#include "foundation/base/Exceptions.h"
#include "foundation/xml/SaxWriter.h"
#include "templateproc/markdown/Md.Attribute.h"
#include "templateproc/markdown/Md.CharSet.h"
#include "templateproc/markdown/Md.Generator.Intf.h"
#include "templateproc/markdown/Md.Source.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace Markdown {

bool ElementClassEnabled = false;

namespace {

const QString NoChildrenMessage = QStringLiteral("Element kann keine Unter-Elemente aufnehmen");

QString TraceSource(const TSession_ *session, int start)
{
    QString text = session->AsText(start, 20);
    // Line breaks and the code 28 become a visible sign, so that the excerpt stays on one line of
    // the trace.
    for (QChar &ch : text)
        if (ch == QChar(13) || ch == QChar(10) || ch == QChar(28))
            ch = QChar(0x00AC);
    return QStringLiteral("\u00BB") + text + QStringLiteral("\u00AB");
}

// Writes the attributes once per name, as XML allows a name only once on an element: classes add up as a
// class list ("{.a .b}"), of any other name the last value counts. Values come from many places of the
// source (titles of links and of their definitions, addresses, attribute blocks), so this one place drops
// what XML cannot carry.
void BuildAttributes(const TAttributeList &attributes, TSAXWriter &Writer)
{
    std::vector<std::pair<QString, QString>> written;
    for (const auto &attribute : attributes) {
        const QString name = attribute->AttrName();
        const QString value = WithoutControlChars(attribute->Value());
        // The test comes after the filtering, so a value of nothing but control characters is
        // dropped too and cannot replace an earlier one.
        if (name.isEmpty() || value.isEmpty())
            continue;
        // The linear search keeps the names in the order of their first appearance. Two classes
        // "a" and "b" end as "a b", two titles "x" and "y" as "y".
        const auto same = std::find_if(written.begin(), written.end(),
                                       [&name](const auto &entry) { return entry.first == name; });
        if (same == written.end())
            written.emplace_back(name, value);
        else if (name == QLatin1String("class"))
            same->second += u' ' + value;
        else
            same->second = value;
    }
    for (const auto &[name, value] : written)
        Writer.AddAttribute(name, value);
}

} // namespace

QString ClassNameOf(const std::type_info &Type)
{
    int status = 0;
    // The demangled name is allocated with malloc, hence the release by free. If demangling fails,
    // the raw type name is used.
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(Type.name(), nullptr, nullptr, &status), &std::free);
    QString name = QString::fromLatin1(status == 0 ? demangled.get() : Type.name());
    const qsizetype scope = name.lastIndexOf(QStringLiteral("::"));
    return scope < 0 ? name : name.mid(scope + 2);
}

// A pool block can change hands, but inline items are part of the object and must be copied. Other
// is then reset to its empty inline state, so its destructor does not release the block that now
// belongs here.
TElementVector::TElementVector(TElementVector &&Other) noexcept
    : FSize(Other.FSize), FCapacity(Other.FCapacity)
{
    if (Other.Spilled())
        FItems = Other.FItems;
    else
        std::copy(Other.FInline, Other.FInline + Other.FSize, FInline);
    Other.FItems = Other.FInline;
    Other.FSize = 0;
    Other.FCapacity = InlineCount;
}

TElementVector::~TElementVector()
{
    if (Spilled())
        TElementPool::Release(FItems, FCapacity * sizeof(TElement *));
}

// Index may equal the size, which appends. Growing comes first because it replaces FItems, and the
// copy runs backward because the ranges overlap towards the end.
void TElementVector::insert(std::size_t Index, TElement *Element)
{
    if (FSize == FCapacity)
        Grow();
    std::copy_backward(FItems + Index, FItems + FSize, FItems + FSize + 1);
    FItems[Index] = Element;
    ++FSize;
}

void TElementVector::erase(std::size_t Index)
{
    std::copy(FItems + Index + 1, FItems + FSize, FItems + Index);
    --FSize;
}

// Doubles the capacity. The old block goes back to the pool with the size it was allocated with,
// so FItems and FCapacity may change only after the release; the inline storage never came from
// the pool.
void TElementVector::Grow()
{
    const std::uint32_t capacity = FCapacity * 2;
    auto *items = static_cast<TElement **>(TElementPool::Allocate(capacity * sizeof(TElement *)));
    std::copy(FItems, FItems + FSize, items);
    if (Spilled())
        TElementPool::Release(FItems, FCapacity * sizeof(TElement *));
    FItems = items;
    FCapacity = capacity;
}

TElementList::~TElementList()
{
    // Nothing can look at a list that goes, so its elements are freed without taking them out first.
    if (FOwnsElements)
        for (TElement *element : FItems)
            delete element;
}

// Searches from the end, which finds recently added elements soonest; -1 means that the element is
// not in the list.
int TElementList::IndexOf(const TElement *Element) const
{
    for (std::size_t i = FItems.size(); i-- > 0;)
        if (FItems[i] == Element)
            return int(i);
    return -1;
}

void TElementList::Insert(int Index, TElement *Element)
{
    FItems.insert(std::size_t(Index), Element);
}

// Removes the element without freeing it, even from an owning list; the caller becomes responsible
// for it.
TElement *TElementList::Take(int Index)
{
    TElement *element = At(Index);
    FItems.erase(std::size_t(Index));
    return element;
}

// The list is emptied before the first element is deleted, so a destructor that looks at it meets
// no freed element.
void TElementList::Clear()
{
    const TElementVector items = TakeAll();
    if (FOwnsElements)
        for (TElement *element : items)
            delete element;
}

void TElementList::OutOfRange()
{
    throw std::out_of_range("TElementList::At");
}

// The session comes from the generator; without a generator it is null, and no class attribute is
// added.
TElement::TElement(TGenerator_ *Generator, int StartPos)
    : FGenerator(Generator), FSession(Generator ? Generator->Session() : nullptr), FStartPos(StartPos)
{
    if (ElementClassEnabled && Generator)
        AddElementClass();
}

// The definition mark keeps BuildNode from writing the element where it stands in the document.
TElement::TElement(TGenerator_ *Generator, int StartPos, const QString &Name, TAsDefinition)
    : TElement(Generator, StartPos)
{
    Extras().Name = Name;
    FIsDefinition = true;
}

void TElement::AddElementClass()
{
    const QString elementClass = FGenerator->ElementClass();
    if (!elementClass.isEmpty())
        AddAttribute(new TClassAttr(elementClass));
}

TElement::~TElement()
{
    // Another element may come to stand at this address.
    ++FParentChanges;
}

QString TElement::ToString() const
{
    QString text = ClassNameOf(typeid(*this));
    if (FGenerator)
        text += QStringLiteral(" <- ") + ClassNameOf(typeid(*FGenerator));
    return text;
}

bool TElement::IsCancelExempt() const
{
    return false;
}

void TElement::MoveChildren(TElement *)
{}

// Copies the state, the parent and copies of the attributes, but no children; CopyChildren does
// that separately. The source's attributes are added to those already here.
void TElement::Assign(const TElement *Source)
{
    FStartPos = Source->FStartPos;
    FStopPos = Source->FStopPos;
    FClosed = Source->FClosed;
    FCanceled = Source->FCanceled;
    FIgnored = Source->FIgnored;
    FIsDefinition = Source->FIsDefinition;
    FTabHeader = Source->FTabHeader;
    FGenerator = Source->FGenerator;
    FSession = Source->FSession;
    Reparent(this, Source->FParent);
    // Extras are made only if one of the two sides has some, so a copy of a plain element stays
    // small.
    if (FExtras || Source->FExtras) {
        Extras().Name = Source->Name();
        FExtras->BegPos = Source->BegPos();
    }
    if (const TAttributeList *attributes = Source->Attributes())
        for (const auto &attribute : *attributes)
            AddAttribute(attribute->CopyAttribute());
}

void TElement::BuildChildren(TSAXWriter &) const
{}

QString TElement::TraceText() const
{
    QString text;
    if (!Name().isEmpty())
        text = QStringLiteral("[") + Name() + QStringLiteral("]");
    if (FSession)
        text += TraceSource(FSession, FStartPos);
    return text;
}

void TElement::CopyChildren(const TElement *)
{}

void TElement::Clear()
{}

void TElement::Close(int Cursor)
{
    FClosed = true;
    FStopPos = Cursor;
}

// Ignoring is stronger than canceling: BuildNode drops an ignored element with everything in it,
// while a canceled one still writes its children.
void TElement::Ignore()
{
    FIgnored = true;
}

void TElement::Finalize()
{}

bool TElement::Terminated() const
{
    return FClosed && !FCanceled && !FIgnored;
}

bool TElement::Finalized() const
{
    return true;
}

bool TElement::CanBuildNode() const
{
    return Terminated() && !ElementName().isEmpty();
}

void TElement::SetLink(const QString &, const QString &)
{
    throw Exception(QStringLiteral("Element kann keinen Link aufnehmen"));
}

void TElement::GetLink(QString &, QString &) const
{
    throw Exception(QStringLiteral("Element hat keinen Link"));
}

// Reopens a closed element so that it can take more content; marks for canceled or ignored stay
// set.
void TElement::Restart(int)
{
    FClosed = false;
    FStopPos = 0;
}

// The copies are appended behind the element's own attributes, so in BuildAttributes they win over
// an equal name, while classes add up.
void TElement::Expand(const TElement *Element)
{
    if (const TAttributeList *attributes = Element->Attributes())
        for (const auto &attribute : *attributes)
            AddAttribute(attribute->CopyAttribute());
}

QString TElement::ElementName() const
{
    return QString();
}

bool TElement::Space(bool) const
{
    return false;
}

bool TElement::IsWhite() const
{
    return Space(true);
}

bool TElement::IsBlock() const
{
    return false;
}

bool TElement::IsInline() const
{
    return false;
}

bool TElement::IsBlankLine() const
{
    return false;
}

bool TElement::CanTrimLine() const
{
    return true;
}

bool TElement::NoSingleParagraph() const
{
    return false;
}

TTrimResult TElement::TrimFormat(int)
{
    return trNone;
}

bool TElement::IsTextOnly(int &Len) const
{
    Len = 0;
    return false;
}

QString TElement::GetText() const
{
    return QString();
}

QChar *TElement::WriteText(QChar *Out, const QChar *End) const
{
    return WriteView(GetText(), Out, End);
}

void TElement::BuildNode(TSAXWriter &Writer) const
{
    if (FIsDefinition || FIgnored)
        return;
    // An element that is unclosed, canceled or without a name is transparent: its children are
    // written as if they stood in its parent.
    if (!CanBuildNode()) {
        BuildChildren(Writer);
        return;
    }
    // The attributes are collected in the writer before the start tag, so any left there must go
    // first.
    Writer.ClearAttributes();
    if (const TAttributeList *attributes = Attributes())
        BuildAttributes(*attributes, Writer);
    const QString name = ElementName();
    Writer.StartElement(name);
    BuildChildren(Writer);
    Writer.EndElement(name);
}

QString TElement::TraceStatus() const
{
    if (Terminated())
        return QString();
    if (FIgnored)
        return QStringLiteral("ignored ");
    if (FCanceled)
        return QStringLiteral("canceled ");
    if (!FClosed)
        return QStringLiteral("open ");
    if (Finalized())
        return IsWhite() ? QStringLiteral("white ") : QString();
    return QStringLiteral("unfinished ");
}

void TElement::ToStrings(QStringList &Strings) const
{
    const QString indent = ScriptIndent();
    // Elements made by a generator at position 0, such as the lead-in of a footnote, are listed
    // without a range.
    if (FStartPos > 0)
        Strings.append(QStringLiteral("%1[%2,%3] %4%5 %6")
                           .arg(indent)
                           .arg(FStartPos)
                           .arg(FStopPos)
                           .arg(TraceStatus(), ToString(), TraceText()));
    else
        Strings.append(indent + TraceStatus() + ToString() + QStringLiteral(" ") + TraceText());
}

// Starts with the element itself and goes up to the root, canceling each match and not just the
// nearest; exempt elements are passed over without ending the walk.
void TElement::CancelType(int, const std::type_info &Target)
{
    // Classes are told apart by the address of their type information, as IsExactly does, for every ancestor
    // of every element that closes.
    for (TElement *element = this; element; element = element->FParent)
        if (&typeid(*element) == &Target && !element->IsCancelExempt())
            element->Cancel();
}

void TElement::AddAttribute(TAttribute *Attribute)
{
    AttributeList().emplace_back(Attribute);
}

// Target must be another element, since appending to the list being walked would invalidate the
// loop. The moved attributes land behind those of Target and so take precedence on output, except
// for classes.
void TElement::MoveAttributes(TElement *Target)
{
    TAttributeList *attributes = Attributes();
    if (!attributes)
        return;
    for (auto &attribute : *attributes)
        Target->AttributeList().push_back(std::move(attribute));
    FExtras->Attributes.reset();
}

// Goes by index and reads the size anew at each step, so attributes appended while one executes
// are reached as well.
void TElement::ExecuteEach(TAttributeList &Attributes)
{
    for (std::size_t i = 0; i < Attributes.size(); ++i)
        Attributes[i]->Execute(this);
}

// Without a parent nothing happens, and the element is not freed. Otherwise it leaves the parent's
// list first, so that no dangling pointer remains there; the caller must not use it afterwards.
void TElement::Delete()
{
    if (!FParent)
        return;
    FParent->Remove(this);
    delete this;
}

TElement *TElement::DeleteBack()
{
    // The neighbour has to be fetched first, as the element no longer exists after Delete.
    TElement *previous = PrevSibling();
    Delete();
    return previous;
}

TElement *TElement::DeleteFromFirst()
{
    // The parent is saved in a local because Delete frees this element. The result is the new
    // first child, which lets a caller strip children from the front in a loop.
    TComplex *parent = FParent;
    Delete();
    return parent ? parent->FirstChild() : nullptr;
}

TElement *TElement::DeleteFromLast()
{
    TComplex *parent = FParent;
    Delete();
    return parent ? parent->LastChild() : nullptr;
}

TElement *TElement::PrevSibling() const
{
    return FParent ? FParent->PrevChild(this) : nullptr;
}

// Children and attributes must move over before Replace, which deletes this element. It needs a
// parent, and the caller has to go on with Target.
void TElement::Convert(TElement *Target)
{
    MoveChildren(Target);
    MoveAttributes(Target);
    FParent->Replace(this, Target);
}

QString TElement::ScriptIndent(const QString &Space) const
{
    QString indent;
    // The indent is capped at 80 characters, so with two characters per level it stops growing
    // after 40 levels.
    for (const TElement *element = FParent; element && indent.size() + Space.size() <= 80;
         element = element->FParent)
        indent += Space;
    return indent;
}

void TElement::NewElementList()
{
    FElements = std::make_unique<TElementList>();
}

TAttributeList &TElement::AttributeList()
{
    std::optional<TAttributeList> &attributes = Extras().Attributes;
    if (!attributes)
        attributes.emplace();
    return *attributes;
}

TElementExtras &TElement::Extras()
{
    if (!FExtras)
        FExtras = std::make_unique<TElementExtras>();
    return *FExtras;
}

// AsParent comes first, as it throws for a TSingle before anything has changed. The list is handed
// over whole and replaces the one Target had, also when there is none here; it is not merged.
void TComplex::MoveChildren(TElement *Target)
{
    TComplex *target = Target->AsParent();
    if (FElements)
        for (TElement *child : *FElements)
            Reparent(child, target);
    Target->FElements = std::move(FElements);
}

void TComplex::BuildChildren(TSAXWriter &Writer) const
{
    if (FElements)
        for (const TElement *child : *FElements)
            child->BuildNode(Writer);
}

void TComplex::CopyChildren(const TElement *Source)
{
    if (!Source->FElements)
        return;
    for (const TElement *child : *Source->FElements) {
        TElement *copy = child->NewInstance();
        // Assign also copies the source's parent, so Add has to follow it to make this element the
        // parent. The recursion then fills the copy from the child's own children.
        copy->Assign(child);
        Add(copy);
        copy->CopyChildren(child);
    }
}

void TComplex::Clear()
{
    if (FElements)
        FElements->Clear();
}

void TComplex::Add(TElement *Element)
{
    ElementList().Append(Element);
    Reparent(Element, this);
}

void TComplex::AddAt(int Index, TElement *Element)
{
    ElementList().Insert(Index, Element);
    Reparent(Element, this);
}

void TComplex::Expand(const TElement *Element)
{
    TElement::Expand(Element);
    CopyChildren(Element);
}

// An element without children counts as white, and a single child that is not white decides
// against it.
bool TComplex::IsWhite() const
{
    if (FElements)
        for (const TElement *child : *FElements)
            if (!child->IsWhite())
                return false;
    return true;
}

bool TComplex::Empty() const
{
    if (FElements)
        for (const TElement *child : *FElements)
            if (!child->Empty())
                return false;
    return true;
}

// Collects the text of direct children only; a child that is not text-only, such as a nested
// element, adds nothing.
QString TComplex::GetString() const
{
    QString text;
    if (FElements)
        for (const TElement *child : *FElements) {
            int length = 0;
            if (child->IsTextOnly(length))
                text += child->GetText();
        }
    return text;
}

TComplex *TComplex::AsParent()
{
    return this;
}

// Only a block with at least two blocks inside reports trBlock. A paragraph next to a definition
// counts as one block and gives trNone.
TTrimResult TComplex::TrimFormat(int)
{
    return IsBlock() && !FIsDefinition && BlockCount() > 1 ? trBlock : trNone;
}

void TComplex::ToStrings(QStringList &Strings) const
{
    TElement::ToStrings(Strings);
    if (FElements)
        for (const TElement *child : *FElements)
            child->ToStrings(Strings);
}

void TComplex::Remove(TElement *Element)
{
    if (!FElements)
        return;
    const int last = FElements->Count() - 1;
    // The last child is tried before the search, which makes removal from the end cheap. The
    // element is only taken out, not freed, and one that is not a child is silently passed over.
    const int index = last >= 0 && FElements->At(last) == Element ? last : FElements->IndexOf(Element);
    if (index >= 0)
        FElements->Take(index);
}

// Deletes Old and puts New at the same index. If Old is not a child here, nothing changes and New
// stays with the caller.
void TComplex::Replace(TElement *Old, TElement *New)
{
    const int index = FElements ? FElements->IndexOf(Old) : -1;
    if (index < 0)
        return;
    delete FElements->Take(index);
    FElements->Insert(index, New);
    Reparent(New, this);
}

// Null stands both for the first child and for an element that is not a child at all.
TElement *TComplex::PrevChild(const TElement *Child) const
{
    const int index = FElements ? FElements->IndexOf(Child) : -1;
    return index > 0 ? FElements->At(index - 1) : nullptr;
}

int TComplex::BlockCount() const
{
    int count = 0;
    if (FElements)
        for (const TElement *child : *FElements)
            if (child->IsBlock() && !child->IsDefinition())
                ++count;
    return count;
}

void TSingle::Add(TElement *)
{
    throw Exception(NoChildrenMessage);
}

void TSingle::AddAt(int, TElement *)
{
    throw Exception(NoChildrenMessage);
}

// A leaf is never empty, so a TComplex that contains one is not empty either.
bool TSingle::Empty() const
{
    return false;
}

QString TSingle::GetString() const
{
    return QString();
}

TComplex *TSingle::AsParent()
{
    throw Exception(NoChildrenMessage);
}

// The sorted definition lists depend on this order for both insertion and search. Only a to z are
// folded, so "Link" equals "LINK" but accented letters keep their case. If one name begins the
// other, the shorter comes first: "ab" before "abc".
int CompareElementNames(const TElement *Left, const TElement *Right)
{
    const QString &left = Left->Name();
    const QString &right = Right->Name();
    const auto upper = [](char16_t ch) { return ch >= 'a' && ch <= 'z' ? char16_t(ch - 32) : ch; };
    const qsizetype count = std::min(left.size(), right.size());
    for (qsizetype i = 0; i < count; ++i) {
        const char16_t l = upper(left.at(i).unicode());
        const char16_t r = upper(right.at(i).unicode());
        if (l != r)
            return l < r ? -1 : 1;
    }
    return left.size() == right.size() ? 0 : (left.size() < right.size() ? -1 : 1);
}

} // namespace Markdown
