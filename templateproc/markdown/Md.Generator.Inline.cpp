#include "templateproc/markdown/Md.Generator.Inline.h"

#include "templateproc/markdown/Md.Elements.h"
#include "templateproc/markdown/Md.Finders.h"
#include "templateproc/markdown/Md.Generators.h"
#include "templateproc/markdown/Md.Parser.h"
#include "templateproc/markdown/Md.Session.h"

#include <QScopeGuard>

namespace Markdown {

void TSingleGenerator::CloseElement(int &Cursor, TElement *Element)
{
    TGenerator::CloseElement(Cursor, Element);
    Element->Finalize();
}

TCharSet TInlineGenerator::StoppChars() const
{
    return StartChars();
}

bool TInlineGenerator::CheckInlineEnd(int &Cursor, TElement *Element)
{
    // The session and its parser straight from the member: asked before every child of every open element.
    if (Element->Finalized() || FSession->InlineUnwindEnd > 0)
        return true;
    TInlineChain &chain = FSession->InlineChain;
    const TParser &parser = FSession->Parser();
    const TInlineChain::TEnds ends = chain.EndsOf(Element);
    const QChar ch = parser.At(Cursor);
    // The character alone rules out most positions.
    if (ends.Own && ends.Around && !ends.Own->MayBeginWith(ch) && !ends.Around->MayBeginWith(ch))
        return false;
    const TEndProbe probe{ch, parser.At(Cursor + 1),
                          !parser.IsBoF(Cursor) && !InSet(TParser::EmptySet(), parser.At(Cursor - 1))};
    // CheckEnd finds no closing markup where EndChars says none begins.
    if (!Element->Canceled() && (!ends.Own || ends.Own->Admits(probe)) && CheckEnd(Cursor, Element)) {
        Element->Finalize();
        chain.Finalized(Element);
        if (TElement *parent = Element->Parent())
            parent->CancelType(Cursor, typeid(*Element));
        return true;
    }
    if (ends.Around && !ends.Around->Admits(probe))
        return false;
    TElement *parent = Element->Parent();
    return parent && parent->Generator() && parent->Generator()->CheckInlineEnd(Cursor, parent);
}

namespace {

// Where the closing markup of Element and of the elements around it may begin, while Element goes on (it
// has not closed and the markup around does not unwind); none where the chain does not know it.
std::optional<TInlineChain::TEnds> GoingOnEnds(const TSession &Session, const TElement *Element)
{
    if (Element->Finalized() || Session.InlineUnwindEnd > 0)
        return std::nullopt;
    const TInlineChain::TEnds ends = Session.InlineChain.EndsOf(Element);
    if (!ends.Own || !ends.Around)
        return std::nullopt;
    return ends;
}

// The block around the chain of Element when it has a generator, else null.
TElement *BlockWithGenerator(const TSession &Session, const TElement *Element)
{
    const std::optional<TElement *> block = Session.InlineChain.BlockAround(Element);
    TElement *around = block ? *block : nullptr;
    return around && around->Generator() ? around : nullptr;
}

} // namespace

bool TInlineGenerator::NothingEndsAt(int Cursor, TElement *Element)
{
    const std::optional<TInlineChain::TEnds> ends = GoingOnEnds(*FSession, Element);
    if (!ends)
        return false;
    // CheckInlineEnd answers at once where neither the element's closing markup nor one around may begin.
    const TParser &parser = FSession->Parser();
    const TEndProbe probe{parser.At(Cursor), parser.At(Cursor + 1),
                          !parser.IsBoF(Cursor) && !InSet(TParser::EmptySet(), parser.At(Cursor - 1))};
    if (ends->Own->Admits(probe) || ends->Around->Admits(probe))
        return false;
    TElement *around = BlockWithGenerator(*FSession, Element);
    return around && around->Generator()->NothingEndsAt(Cursor, around);
}

bool TInlineGenerator::EndsOnlyAtMarkup(TElement *Element)
{
    const std::optional<TInlineChain::TEnds> ends = GoingOnEnds(*FSession, Element);
    if (!ends)
        return false;
    const TCharSet plain = FSession->Finders().PlainChars | TParser::BlankSet();
    for (const TEndChars *end : {ends->Own, ends->Around})
        if (end->Any || ((end->Chars | end->AfterText) & plain).any())
            return false;
    TElement *around = BlockWithGenerator(*FSession, Element);
    return around && around->Generator()->EndsOnlyAtMarkup(around);
}

TGenerator_F *TInlineGenerator::SeekChild(int &Cursor, TElement *Element)
{
    // The finders straight from the session, like the session and parser of CheckInlineEnd.
    return FSession->Finders().InlineFinder->Seek(Cursor, Element);
}

void TInlineGenerator::Generate(int &Cursor, TElement *Element)
{
    TInlineChain &chain = Session()->InlineChain;
    // The children of a paired element are mounted only by its own content loop, while it is the innermost
    // element of the chain (the loops inside it have ended): a parent that is not has no paired generator.
    const TElement *parent = Element->Parent();
    chain.Enter(Element, EndChars(Element), parent && chain.IsInnermost(parent));
    const auto leave = qScopeGuard([&chain, Element] { chain.Leave(Element); });
    const TContentLoop loop(*this);
    while (!CheckInlineEnd(Cursor, Element) && SeekAndRun(Cursor, Element) && !IsBlockEnd(Cursor, Element)) {
    }
}

void TInlineGenerator::Restart(int &Cursor, TElement *Element)
{
    UnwindAround(Cursor, Element);
    TGenerator::Restart(Cursor, Element);
}

void TInlineGenerator::UnwindAround(int Cursor, TElement *Element)
{
    TSession *session = Session();
    if (session->InlineUnwindEnd > 0 || Element->Finalized())
        return;
    TElement *parent = Element->Parent();
    if (!parent || !parent->IsInline())
        return;
    for (const TElement *outer = parent; outer && outer->IsInline(); outer = outer->Parent())
        if (outer->Finalized())
            return;
    session->InlineUnwindEnd = Cursor;
}

void TInlineGenerator::CloseElement(int &Cursor, TElement *Element)
{
    UnwindAround(Cursor, Element);
    TGenerator::CloseElement(Cursor, Element);
    if (Element->Terminated())
        return;
    const int start = Element->StartPos();
    int markupEnd = start;
    if (Detect(markupEnd, Element->Parent()) && markupEnd > start)
        AddClosed(Element, new TText(this, start, markupEnd), true);
}

bool TInlineGenerator::CheckEnd(int &, TElement *)
{
    return false;
}

TEndChars TInlineGenerator::EndChars(const TElement *) const
{
    return TEndChars::Anywhere();
}

bool TInlineGenerator::IsBlockEnd(int Cursor, TElement *Element)
{
    // Asked after every child of every open element, like CheckInlineEnd.
    const std::optional<TElement *> block = FSession->InlineChain.BlockAround(Element);
    if (!block)
        return TGenerator::IsBlockEnd(Cursor, Element);
    TElement *around = *block;
    if (!around || !around->Generator())
        return FSession->Parser().IsEoF(Cursor);
    return around->Generator()->IsBlockEnd(Cursor, around);
}

bool TInlineGenerator::RangeEnd(int &Cursor, TElement *Element)
{
    // Asked for the children of open elements at nearly every position, like IsBlockEnd.
    const std::optional<TElement *> block = FSession->InlineChain.BlockAround(Element);
    if (!block)
        return ParentRangeEnd(Cursor, Element);
    TElement *around = *block;
    return around && around->Generator() &&
           Implementation(around->Generator())->CheckRangeEnd(Cursor, around);
}

TGeneratorFlags TPseudoGenerator::Flags() const
{
    return gfInCode;
}

void TPseudoGenerator::MountAndRun(int &Cursor, TElement *Parent)
{
    TraceBegin(Cursor, Parent);
}

} // namespace Markdown
