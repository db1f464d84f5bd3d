#pragma once

#include "templateproc/markdown/Md.ElementPool.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <typeinfo>
#include <vector>

class TSAXWriter;

namespace Markdown {

// Whether Object is of class T exactly, told by the address of the class's type information rather than by
// the library's comparison, which compares the names of two different classes character by character (as a
// cast walks the class tree doing): the trimming passes ask it of every element. The address is enough: the
// element and generator classes are defined in this library alone, each with one virtual table and one type
// information that the linker keeps once.
template <class T, class U>
bool IsExactly(const U &Object)
{
    return &typeid(Object) == &typeid(T);
}

// The class name of an object without the namespace, for traces and element dumps.
QString ClassNameOf(const std::type_info &Type);

class TAttribute;
class TChildAttribs;
class TComplex;
class TElement;
class TGenerator_;
class TSession_;

// Results of the formatting pass, in the order in which they win over each other.
enum TTrimResult
{
    trNone,
    trLine,
    trBlock
};

// Marks the constructor of a definition.
struct TAsDefinition
{
};

// Whether new elements get a "class" attribute with their generator's element class; one switch for the
// whole converter, used by its thread only.
extern bool ElementClassEnabled;

// The elements of a child list. Most elements with children hold a few of them (a hostile text opens an
// emphasis or a link holding a letter and a blank for every few characters), so the first few stand in
// the vector itself and a list needs no block of its own for them; more go into a block of the element
// pool that doubles as the list grows.
class TElementVector
{
public:
    TElementVector() = default;
    // Other is left empty.
    TElementVector(TElementVector &&Other) noexcept;
    TElementVector &operator=(TElementVector &&) = delete;
    ~TElementVector();

    std::size_t size() const { return FSize; }
    TElement *operator[](std::size_t Index) const { return FItems[Index]; }
    TElement *const *begin() const { return FItems; }
    TElement *const *end() const { return FItems + FSize; }
    void push_back(TElement *Element)
    {
        if (FSize == FCapacity)
            Grow();
        FItems[FSize++] = Element;
    }
    void insert(std::size_t Index, TElement *Element);
    void erase(std::size_t Index);

private:
    static constexpr std::uint32_t InlineCount = 4;

    bool Spilled() const { return FItems != FInline; }
    void Grow();

    TElement **FItems = FInline;
    std::uint32_t FSize = 0;
    std::uint32_t FCapacity = InlineCount;
    TElement *FInline[InlineCount];
};

// A list of elements that owns them unless it is made as a reference list (definition lists). Lists live
// in the element pool beside their elements.
class TElementList
{
public:
    static void *operator new(std::size_t Size) { return TElementPool::Allocate(Size); }
    static void operator delete(void *Block, std::size_t Size) { TElementPool::Release(Block, Size); }

    explicit TElementList(bool ownsElements = true) : FOwnsElements(ownsElements) {}
    ~TElementList();
    TElementList(const TElementList &) = delete;
    TElementList &operator=(const TElementList &) = delete;

    bool OwnsElements() const { return FOwnsElements; }
    int Count() const { return int(FItems.size()); }
    // Throws std::out_of_range for an index outside the list.
    TElement *At(int Index) const
    {
        if (std::size_t(Index) >= FItems.size())
            OutOfRange();
        return FItems[std::size_t(Index)];
    }
    // Looked for from the end, where the elements that generators work on stand (the previous block of a
    // new block in a body of thousands).
    int IndexOf(const TElement *Element) const;
    void Append(TElement *Element) { FItems.push_back(Element); }
    void Insert(int Index, TElement *Element);
    // Takes the element out of the list without freeing it.
    TElement *Take(int Index);
    // Takes all elements out of the list without freeing them, in their order.
    TElementVector TakeAll() { return std::move(FItems); }
    // Frees (when owning) and forgets all elements.
    void Clear();
    TElement *const *begin() const { return FItems.begin(); }
    TElement *const *end() const { return FItems.end(); }

private:
    [[noreturn]] static void OutOfRange();

    TElementVector FItems;
    bool FOwnsElements;
};

using TAttributeList = std::vector<std::unique_ptr<TAttribute>>;

// What few elements have: a name (definitions and the references to them), attributes, and the position
// at which a grid table's row or cell begins. Kept apart, in the element pool, so that the many elements
// without them (a hostile text makes one for nearly every character) take 64 bytes instead of 96.
struct TElementExtras
{
    static void *operator new(std::size_t Size) { return TElementPool::Allocate(Size); }
    static void operator delete(void *Block, std::size_t Size) { TElementPool::Release(Block, Size); }

    QString Name;
    // Empty (not only without elements) until the first attribute arrives.
    std::optional<TAttributeList> Attributes;
    int BegPos = 0;
};

// A node of the tree a Markdown text is parsed into: the generator that produced it, its source span,
// its state, its children and its attributes. Elements are owned by their parent's child list.
class TElement
{
public:
    TElement(TGenerator_ *Generator, int StartPos);
    // A definition (link, abbreviation, footnote, macro) named Name; definitions are never written.
    TElement(TGenerator_ *Generator, int StartPos, const QString &Name, TAsDefinition);
    virtual ~TElement();
    TElement(const TElement &) = delete;
    TElement &operator=(const TElement &) = delete;

    // Every element, of whatever class, lives in the element pool; the size freed is the whole object's,
    // the destructor being virtual.
    static void *operator new(std::size_t Size) { return TElementPool::Allocate(Size); }
    static void operator delete(void *Block, std::size_t Size) { TElementPool::Release(Block, Size); }

    // A new element of the same class without content, for deep copies.
    virtual TElement *NewInstance() const = 0;
    // The class name, with " <- " and the generator's class name when there is a generator.
    virtual QString ToString() const;

    virtual bool IsCancelExempt() const;
    virtual void MoveChildren(TElement *Target);
    virtual void Assign(const TElement *Source);
    virtual void BuildChildren(TSAXWriter &Writer) const;
    virtual QString TraceText() const;
    virtual void CopyChildren(const TElement *Source);
    virtual void Clear();
    virtual void Close(int Cursor);
    virtual void Ignore();
    virtual void Finalize();
    virtual bool Terminated() const;
    virtual bool Finalized() const;
    virtual bool CanBuildNode() const;
    virtual void SetLink(const QString &Url, const QString &Title);
    virtual void GetLink(QString &Url, QString &Title) const;
    virtual void Restart(int Cursor);
    virtual void Add(TElement *Element) = 0;
    virtual void AddAt(int Index, TElement *Element) = 0;
    virtual void Expand(const TElement *Element);
    virtual QString ElementName() const;
    virtual bool Space(bool Any) const;
    virtual bool IsWhite() const;
    virtual bool Empty() const = 0;
    virtual QString GetString() const = 0;
    virtual TComplex *AsParent() = 0;
    // The element as attributes waiting for the next sibling, or null. Asked for the last child each
    // time an element is mounted, where a cast would walk the class tree comparing names.
    virtual TChildAttribs *AsChildAttribs() { return nullptr; }
    virtual bool IsBlock() const;
    virtual bool IsInline() const;
    virtual bool IsBlankLine() const;
    virtual bool CanTrimLine() const;
    virtual bool NoSingleParagraph() const;
    virtual TTrimResult TrimFormat(int Level);
    virtual bool IsTextOnly(int &Len) const;
    virtual QString GetText() const;
    // Writes GetText at Out, not beyond End, and answers the position after it. The trimming pass joins runs
    // of a hundred thousand text pieces of a hostile text into room for their measured length: the pieces of
    // a source span, one character or a string of their own write without making a text.
    virtual QChar *WriteText(QChar *Out, const QChar *End) const;
    virtual void BuildNode(TSAXWriter &Writer) const;
    virtual void ToStrings(QStringList &Strings) const;

    const QString &Name() const { return FExtras ? FExtras->Name : NoName; }
    void SetName(const QString &Value) { Extras().Name = Value; }
    TComplex *Parent() const { return FParent; }
    void SetParent(TComplex *Value) { Reparent(this, Value); }
    // Counts the changes of the elements around any element in the converter (used by its thread only):
    // what is known of the elements around an element holds while the count stays.
    static unsigned ParentChanges() { return FParentChanges; }
    TGenerator_ *Generator() const { return FGenerator; }
    // The session whose source the element was read from.
    TSession_ *Session() const { return FSession; }
    int StartPos() const { return FStartPos; }
    void SetStartPos(int Value) { FStartPos = Value; }
    int StopPos() const { return FStopPos; }
    void SetStopPos(int Value) { FStopPos = Value; }
    int BegPos() const { return FExtras ? FExtras->BegPos : 0; }
    void SetBegPos(int Value) { Extras().BegPos = Value; }
    bool Closed() const { return FClosed; }
    bool Canceled() const { return FCanceled; }
    bool Ignored() const { return FIgnored; }
    bool TabHeader() const { return FTabHeader; }
    void SetTabHeader(bool Value) { FTabHeader = Value; }
    bool IsDefinition() const { return FIsDefinition; }
    // The child list; null until the first child arrives.
    TElementList *Elements() const { return FElements.get(); }
    // The attributes; null until the first attribute arrives.
    TAttributeList *Attributes() const
    {
        return FExtras && FExtras->Attributes ? &*FExtras->Attributes : nullptr;
    }

    void Cancel() { FCanceled = true; }
    // Cancels this element and every ancestor of exactly Target's class that is not exempt.
    void CancelType(int Cursor, const std::type_info &Target);
    void AddFirst(TElement *Element) { AddAt(0, Element); }
    // Takes ownership of the attribute.
    void AddAttribute(TAttribute *Attribute);
    void MoveAttributes(TElement *Target);
    void ExecuteAttributes()
    {
        if (FExtras && FExtras->Attributes)
            ExecuteEach(*FExtras->Attributes);
    }
    // The parent removes and frees this element.
    void Delete();
    // Deletes this element; answers its previous sibling (null when none).
    TElement *DeleteBack();
    TElement *DeleteFromFirst();
    TElement *DeleteFromLast();
    bool HasChildren() const { return ChildCount() > 0; }
    int ChildCount() const { return FElements ? FElements->Count() : 0; }
    TElement *FirstChild() const { return HasChildren() ? FElements->At(0) : nullptr; }
    TElement *LastChild() const { return HasChildren() ? FElements->At(FElements->Count() - 1) : nullptr; }
    TElement *PrevSibling() const;
    // Target (owned from now on by this element's parent) takes this element's children, attributes and
    // place; this element is freed.
    void Convert(TElement *Target);
    // Four blanks per ancestor, at most 80.
    QString ScriptIndent(const QString &Space = QStringLiteral("    ")) const;

protected:
    // The element's list, created on first use.
    TElementList &ElementList()
    {
        if (!FElements)
            NewElementList();
        return *FElements;
    }
    TAttributeList &AttributeList();
    void SetClosed(bool Value) { FClosed = Value; }
    void SetIgnored(bool Value) { FIgnored = Value; }
    // The status word of the element dump.
    QString TraceStatus() const;
    // Writes Text at Out, not beyond End, for WriteText. Most pieces of a hostile text are one or two
    // characters, which are copied here rather than by a call into the C library.
    static QChar *WriteView(QStringView Text, QChar *Out, const QChar *End)
    {
        const qsizetype count = std::min<qsizetype>(Text.size(), End - Out);
        if (count > 2)
            return std::copy_n(Text.data(), count, Out);
        for (qsizetype i = 0; i < count; ++i)
            *Out++ = Text[i];
        return Out;
    }
    // Only an element that was placed before or holds others can change the elements around another one.
    static void Reparent(TElement *Element, TComplex *Parent)
    {
        if (Element->FParent || Element->FElements)
            ++FParentChanges;
        Element->FParent = Parent;
    }

    // Pointers first and flags last: the flags of a class derived from this one fill the room after these.
    TGenerator_ *FGenerator = nullptr;
    TSession_ *FSession = nullptr;
    TComplex *FParent = nullptr;
    std::unique_ptr<TElementList> FElements;
    std::unique_ptr<TElementExtras> FExtras;
    int FStartPos = 0;
    int FStopPos = 0;
    bool FClosed = false;
    bool FCanceled = false;
    bool FIgnored = false;
    bool FIsDefinition = false;
    bool FTabHeader = false;
    static inline unsigned FParentChanges = 0;

private:
    // Out of line, as the switch is off for nearly every text: its code would make every element's
    // construction save registers and keep a frame.
    [[gnu::noinline]] void AddElementClass();
    void NewElementList();
    TElementExtras &Extras();
    void ExecuteEach(TAttributeList &Attributes);

    static inline const QString NoName;

    friend class TComplex;
};

// An element that may hold children.
class TComplex : public TElement
{
public:
    using TElement::TElement;

    void MoveChildren(TElement *Target) override;
    void BuildChildren(TSAXWriter &Writer) const override;
    void CopyChildren(const TElement *Source) override;
    void Clear() override;
    void Add(TElement *Element) override;
    void AddAt(int Index, TElement *Element) override;
    void Expand(const TElement *Element) override;
    bool IsWhite() const override;
    bool Empty() const override;
    QString GetString() const override;
    TComplex *AsParent() override;
    TTrimResult TrimFormat(int Level) override;
    void ToStrings(QStringList &Strings) const override;

    // Takes the element out of the child list without freeing it (the last child is looked at first).
    void Remove(TElement *Element);
    // New takes Old's place; Old is freed.
    void Replace(TElement *Old, TElement *New);
    TElement *PrevChild(const TElement *Child) const;
    // The number of children that are blocks.
    int BlockCount() const;
};

// A leaf.
class TSingle : public TElement
{
public:
    using TElement::TElement;

    void Add(TElement *Element) override;
    void AddAt(int Index, TElement *Element) override;
    bool Empty() const override;
    QString GetString() const override;
    TComplex *AsParent() override;
};

// Gives a class its NewInstance; Self needs a constructor (Generator, StartPos).
template <class Self, class Base>
class TElementOf : public Base
{
public:
    using Base::Base;
    TElement *NewInstance() const override { return new Self(nullptr, 0); }
};

// Ordinal comparison of the names, ASCII letters without case: below, equal or above zero.
int CompareElementNames(const TElement *Left, const TElement *Right);

} // namespace Markdown
