/*
 * Supplies the default steps of reading an element: a content loop calls SeekAndRun, which gets a
 * generator from SeekChild and lets its MountAndRun create, mount, fill and then close or give up
 * the child. Questions about nesting, delimiters, block ends and range ends climb from an
 * element's generator to its parent's. The start position and the position last given up are kept
 * in the generator, not in the element, so Detection has to come just before MountAndRun on the
 * same generator. Init binds the session and has to come before reading.
 */
#include "templateproc/markdown/Md.Generator.h"

#include "foundation/base/TimeLogging.h"
#include "templateproc/markdown/Md.Elements.h"
#include "templateproc/markdown/Md.Finders.h"
#include "templateproc/markdown/Md.Parser.h"
#include "templateproc/markdown/Md.Session.h"
#include "templateproc/markdown/Md.Statistics.h"

#include <memory>

namespace Markdown {

TGeneratorFlags TGenerator::Flags() const
{
    return TGeneratorFlags();
}

TCharSet TGenerator::Delimiter(TElement *Element)
{
    TElement *parent = Element->Parent();
    return parent && parent->Generator() ? parent->Generator()->Delimiter(parent) : TCharSet();
}

bool TGenerator::CheckNesting(int &Cursor, TElement *Element)
{
    // The outer levels read their markers first and hand the advanced position to CheckInner.
    // Working on a copy leaves the caller's cursor where it was if some level refuses.
    int probe = Cursor;
    TElement *parent = Element->Parent();
    if (parent && parent->Generator() && !parent->Generator()->CheckNesting(probe, parent))
        return false;
    if (!CheckInner(probe, Element))
        return false;
    Cursor = probe;
    return true;
}

bool TGenerator::CheckNesting(int &Cursor, TElement *Element, bool &IsBlank)
{
    int probe = Cursor;
    bool parentBlank = false;
    bool result;
    // With gfFullNesting every level has to accept the line. parentBlank then stays false, so a
    // blank rest at an outer level excuses nothing.
    if (Flags().testFlag(gfFullNesting)) {
        result = CheckNesting(probe, Element);
    } else {
        TElement *parent = Element->Parent();
        result =
            !parent || !parent->Generator() || parent->Generator()->CheckNesting(probe, parent, parentBlank);
        // If the range already ends behind the parent's markers, no marker of this level can
        // follow; the line still counts as nested.
        if (result && !parentBlank)
            result = CheckInner(probe, Element);
    }
    // CheckRangeEnd may move its cursor, so it gets a copy: the caller is to stand right behind
    // the markers, not at the end of the blanks.
    int rest = probe;
    IsBlank = parentBlank || (result && CheckRangeEnd(rest, Element));
    if (result)
        Cursor = probe;
    return result;
}

bool TGenerator::CheckNextLine(int &Cursor, TElement *Element)
{
    // The cursor is not put back on a false answer: at the end of the source it has already been
    // moved by the calls below.
    if (!CheckRangeEnd(Cursor, Element))
        return false;
    TParser &parser = Parser();
    parser.SeekEol(Cursor);
    parser.CheckEoL(Cursor);
    return Cursor < parser.FileEnd();
}

bool TGenerator::CheckRangeBegin(int &Cursor, TElement *Element)
{
    TElement *parent = Element->Parent();
    return parent && parent->Generator() && parent->Generator()->CheckRangeBegin(Cursor, parent);
}

bool TGenerator::CheckRangeEnd(int &Cursor, TElement *Element)
{
    return OwnsRangeEnd() ? RangeEnd(Cursor, Element) : ParentRangeEnd(Cursor, Element);
}

bool TGenerator::RangeEnd(int &Cursor, TElement *Element)
{
    // A generator that sets FOwnsRangeEnd without overriding this method still gets the answer of
    // the elements around it.
    return ParentRangeEnd(Cursor, Element);
}

namespace {

// The element around Element whose generator owns the range end; null when an element without a generator
// or none comes first.
TElement *RangeOwnerAround(const TElement *Element)
{
    // A loop, not a call per level: up to the block depth limit of quotes and lists lie in between.
    for (TElement *parent = Element->Parent(); parent; parent = parent->Parent()) {
        const TGenerator_ *generator = parent->Generator();
        if (!generator)
            return nullptr;
        if (generator->OwnsRangeEnd())
            return parent;
    }
    return nullptr;
}

// The same, remembered for the element asked last until an element changes its parent: the children of a
// paragraph in quotes nested to the block depth limit ask for every character.
TElement *KnownRangeOwnerAround(const TElement *Element)
{
    static const TElement *asked = nullptr;
    static unsigned askedAt = 0;
    static TElement *owner = nullptr;
    // asked starts as null, so the first call computes the owner. The test is on asked and not on
    // owner, so a null answer is remembered too.
    if (Element != asked || TElement::ParentChanges() != askedAt) {
        owner = RangeOwnerAround(Element);
        asked = Element;
        askedAt = TElement::ParentChanges();
    }
    return owner;
}

} // namespace

bool TGenerator::ParentRangeEnd(int &Cursor, TElement *Element)
{
    // Nearly always the element around owns the range end (a paragraph in the body, a letter in an
    // emphasis): it is asked without the remembered answer, which any element given up anywhere throws away.
    TElement *parent = Element->Parent();
    const TGenerator_ *parentGenerator = parent ? parent->Generator() : nullptr;
    if (!parentGenerator)
        return false;
    if (parentGenerator->OwnsRangeEnd())
        return Implementation(parent->Generator())->RangeEnd(Cursor, parent);
    // The levels in between are skipped: RangeEnd is called once, with the owner itself and not
    // with Element.
    TElement *owner = KnownRangeOwnerAround(Element);
    return owner && Implementation(owner->Generator())->RangeEnd(Cursor, owner);
}

bool TGenerator::ParentRangeEndsAtLineEnds(const TElement *Element)
{
    const TElement *owner = KnownRangeOwnerAround(Element);
    return owner && owner->Generator()->RangeEndsAtLineEnds();
}

bool TGenerator::CheckInlineEnd(int &, TElement *)
{
    return false;
}

bool TGenerator::NothingEndsAt(int, TElement *)
{
    return false;
}

bool TGenerator::EndsOnlyAtMarkup(TElement *)
{
    return false;
}

void TGenerator::MountAndRun(int &Cursor, TElement *Parent)
{
    TElement *element = CreateElement(FStartPos);
    if (!element)
        return;
    // This has to precede mounting: the attributes are looked for in the parent's last child,
    // which after MountElement would be the new element itself.
    if (Parent)
        TakeChildAttributes(Parent, element);
    MountElement(Parent, element);
    if (FSession && FSession->Statistics)
        ++FSession->Statistics->ElementCount;
    TraceBegin(Cursor, element);
    Generate(Cursor, element);
    const TGeneratorFlags flags = Flags();
    // An element is given up in three cases: it had to be finalized by its end markup and was not,
    // it may not be white and is, or its generator finds it invalid.
    if ((flags.testFlag(gfRestart) && !element->Finalized()) ||
        (flags.testFlag(gfWhiteRestart) && element->IsWhite()) || !IsValidElement(element))
        Restart(Cursor, element);
    else
        CloseElement(Cursor, element);
}

bool TGenerator::BlockEnd(int &Cursor, TElement *Element)
{
    TElement *parent = Element->Parent();
    // The question climbs to the top, where the answer is true. IsBlockEnd instead asks there
    // whether the source has ended.
    return !parent || !parent->Generator() || parent->Generator()->BlockEnd(Cursor, parent);
}

bool TGenerator::IsBlockEnd(int Cursor, TElement *Element)
{
    TElement *parent = Element->Parent();
    if (!parent || !parent->Generator())
        return Parser().IsEoF(Cursor);
    return parent->Generator()->IsBlockEnd(Cursor, parent);
}

void TGenerator::Restart(int &Cursor, TElement *Element)
{
    Cursor = Element->StartPos();
    // The indent check may move the cursor, so FWrongCursor is taken after it and can differ from
    // StartPos.
    if (Flags().testFlag(gfNormal))
        Parser().CheckNormalIndent(Cursor, Delimiter(Element));
    // Detection refuses this position from now on. If an element begun at 40 is given up at 40,
    // this generator does not match there again and another one can take the text; without it the
    // two would repeat forever.
    FWrongCursor = Cursor;
    if (TElement *parent = Element->Parent())
        parent->Restart(Cursor);
    Element->Delete();
}

void TGenerator::TrimElement(TElement *)
{}

void TGenerator::Resolve(TElement *)
{}

void TGenerator::Init(TSession *Session)
{
    FSession = Session;
    // Cursors start at 1, so 0 stands for no position. A value left from an earlier session would
    // suppress a match in the new source.
    FWrongCursor = 0;
    FUsedCursor = 0;
    FUsedGenerator = nullptr;
}

bool TGenerator::Detection(int &Cursor, TElement *Parent)
{
    // Kept before Detect moves the cursor behind the markup; MountAndRun passes it to
    // CreateElement.
    FStartPos = Cursor;
    const bool result = Cursor != FWrongCursor && Detect(Cursor, Parent);
    // A position refused because of FWrongCursor counts as a seek and a miss too, though Detect
    // was not called.
    if (FSession && FSession->Statistics) {
        ++FSession->Statistics->SeekCount;
        if (!result)
            ++FSession->Statistics->MissCount;
    }
    return result;
}

bool TGenerator::Detect(int &, TElement *)
{
    return false;
}

TGenerator_F *TGenerator::SeekChild(int &, TElement *)
{
    return nullptr;
}

bool TGenerator::CheckInner(int &, TElement *)
{
    return true;
}

TElement *TGenerator::CreateElement(int)
{
    return nullptr;
}

void TGenerator::MountElement(TElement *Parent, TElement *Element)
{
    Parent->Add(Element);
}

void TGenerator::Generate(int &, TElement *)
{}

bool TGenerator::IsValidElement(TElement *)
{
    return true;
}

void TGenerator::CloseElement(int &Cursor, TElement *Element)
{
    Element->Close(Cursor);
    Element->ExecuteAttributes();
}

// Bypasses MountAndRun, so neither TakeChildAttributes nor ExecuteAttributes is called here.
TElement *TGenerator::AddClosed(TElement *Parent, TElement *Element, bool AtFirst)
{
    if (AtFirst)
        Parent->AddFirst(Element);
    else
        Parent->Add(Element);
    Element->Close(0);
    return Element;
}

TElement *TGenerator::InsertClosed(TElement *Parent, TElement *Element, int Index)
{
    Parent->AddAt(Index, Element);
    Element->Close(0);
    return Element;
}

void TGenerator::RevertToText(TElement *Element)
{
    // The element must have its stop position already. That position is exclusive: from 10 to 15,
    // five characters are read, and the text child replaces all former children.
    Element->Clear();
    const int start = Element->StartPos();
    const int stop = Element->StopPos();
    const TSession_ *session = Element->Session() ? Element->Session() : FSession;
    auto *text = new TString(this, start, WithoutControlChars(session->AsText(start, stop - start)));
    Element->Add(text);
    text->Close(stop);
    Element->Cancel();
}

void TGenerator::TakeChildAttributes(TElement *Parent, TElement *Element)
{
    // Only the very last child counts, so attributes reach just the element that directly follows
    // them.
    TElement *last = Parent->LastChild();
    if (TChildAttribs *attributes = last ? last->AsChildAttribs() : nullptr)
        attributes->MoveAttributes(Element);
}

bool TGenerator::CheckLineRest(int &Cursor, TElement *Element)
{
    TGenerator_ *generator = Element->Generator();
    if (!generator)
        return false;
    if (generator->CheckRangeEnd(Cursor, Element))
        return true;
    // The probe accepts one block in braces if the range ends right behind it, and only then moves
    // the cursor. Nothing is mounted; MountLineRest does that.
    int probe = Cursor;
    TParser &parser = Parser();
    // Blanks may stand between the marker and its attribute block, as the attribute detector allows.
    parser.SkipSpace(probe);
    if (!parser.CheckParenthesed(probe, QStringLiteral("{}")) || parser.TextLength() < 2 ||
        !generator->CheckRangeEnd(probe, Element))
        return false;
    Cursor = probe;
    return true;
}

bool TGenerator::MountLineRest(int &Cursor, TElement *Element)
{
    TGenerator_ *generator = Element->Generator();
    if (generator && generator->CheckRangeEnd(Cursor, Element))
        return true;
    TGenerator_F *detector = Finders().AttribsDetectGenerator.get();
    // A successful Detection leaves its start position in the detector, which MountAndRun then
    // uses.
    if (!detector || !detector->Detection(Cursor, Element))
        return false;
    detector->MountAndRun(Cursor, Element);
    return true;
}

bool TGenerator::SeekAndRun(int &Cursor, TElement *Element)
{
    const int start = Cursor;
    // The element is asked only when there is something to reset: nearly always there is not.
    if (FSession && FSession->InlineUnwindEnd != 0 && !Element->IsInline())
        FSession->InlineUnwindEnd = 0;
    // Only the search is timed, not the reading of the child found.
    TStopwatch *stopwatch = SeekStopwatch();
    if (stopwatch)
        stopwatch->Start();
    TGenerator_F *generator = SeekChild(Cursor, Element);
    if (stopwatch)
        stopwatch->Stop();
    // FUsedCursor is where the previous iteration began. If that one began at 30 and its generator
    // consumed nothing, finding the same generator at 30 again ends the loop; a different
    // generator at 30 may still run.
    if (Cursor == FUsedCursor && generator == FUsedGenerator)
        generator = nullptr;
    else
        FUsedGenerator = generator;
    FUsedCursor = start;
    if (generator)
        generator->MountAndRun(Cursor, Element);
    return generator != nullptr;
}

void TGenerator::AppendTraceBegin(int Cursor, const TElement *Element) const
{
    // The trace list is not tested here; TraceBegin does it before calling.
    FSession->Trace()->append(QStringLiteral("%1[%2] %3 Begin")
                                  .arg(Element->ScriptIndent())
                                  .arg(Cursor)
                                  .arg(ClassNameOf(typeid(*this))));
}

void TGenerator::AppendTraceEnd(int Cursor, const TElement *Element, bool Result) const
{
    FSession->Trace()->append(
        QStringLiteral("%1[%2] %3 End = %4")
            .arg(Element->ScriptIndent())
            .arg(Cursor)
            .arg(ClassNameOf(typeid(*this)), Result ? QStringLiteral("True") : QStringLiteral("False")));
}

} // namespace Markdown
