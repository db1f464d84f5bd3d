/*
 * Opens blocks, finds their children and decides at line starts whether they go on. Detection
 * checks the depth limit first; Generate then alternates SeekAndRun for a child with BlockEnd,
 * which crosses line ends and checks nesting. Sections take their children from the inline finder,
 * code blocks from the block-code finder, and delegates from one item generator, whose first
 * detection is carried from Detect to SeekChild in FDetection.
 */
#include "templateproc/markdown/Md.Generator.Block.h"

#include "templateproc/markdown/Md.Depth.h"
#include "templateproc/markdown/Md.Elements.h"
#include "templateproc/markdown/Md.Finders.h"
#include "templateproc/markdown/Md.Generators.h"
#include "templateproc/markdown/Md.Parser.h"

namespace Markdown {

namespace {

// Follows last children down, so a blank line at the end of a nested block counts too.
bool EndsWithBlank(const TElement *element)
{
    for (; element; element = element->LastChild())
        if (element->IsBlankLine())
            return true;
    return false;
}

bool IsGrid(const TElement *element)
{
    return element->Generator() && element->Generator()->Flags().testFlag(gfIsGrid);
}

} // namespace

TGeneratorFlags TBlockGenerator::Flags() const
{
    return gfNormal;
}

bool TBlockGenerator::BlockEnd(int &Cursor, TElement *Element)
{
    TParser &parser = Parser();
    bool isBlank = false;
    bool ended = parser.IsBoL(Cursor) && !CheckNesting(Cursor, Element, isBlank);
    bool reached = true;
    // Each turn that reaches another line still nested in the block records it if blank. With
    // gfNoBlankLines no line is crossed, and a single turn only repeats the nesting check.
    while (!ended && reached) {
        const int lineStart = Cursor;
        reached = !Flags().testFlag(gfNoBlankLines) && CheckNextLine(Cursor, Element);
        isBlank = false;
        if (parser.IsBoL(Cursor))
            ended = !CheckNesting(Cursor, Element, isBlank);
        if (reached && !ended && isBlank)
            AddClosed(Element, new TBlankLine(this, lineStart));
    }
    TraceEnd(Cursor, Element, ended);
    return ended;
}

// The caller's cursor stays put, but BlockEnd may still add blank lines to Element.
bool TBlockGenerator::IsBlockEnd(int Cursor, TElement *Element)
{
    return BlockEnd(Cursor, Element);
}

bool TBlockGenerator::Detection(int &Cursor, TElement *Parent)
{
    return Nestable(Parent) && TGenerator::Detection(Cursor, Parent);
}

// Calls Detect directly, so a place where this generator gave an element up is not excluded as it
// is in Detection.
bool TBlockGenerator::CanDetect(int &Cursor, TElement *Parent)
{
    return Nestable(Parent) && Detect(Cursor, Parent);
}

bool TBlockGenerator::HoldsBlocks() const
{
    return true;
}

// Delegated items skip the limit so that a container opened at the last allowed depth can still
// take them.
bool TBlockGenerator::Nestable(const TElement *Parent) const
{
    return !HoldsBlocks() || Flags().testFlag(gfIsDelegated) || !BlockDepthExhausted(Parent);
}

TGenerator_F *TBlockGenerator::SeekChild(int &Cursor, TElement *Element)
{
    return Finders().BlockFinder->Seek(Cursor, Element);
}

bool TBlockGenerator::CheckInner(int &Cursor, TElement *)
{
    return !Flags().testFlag(gfInnerBlockIndent) || Parser().CheckBlockIndent(Cursor);
}

void TBlockGenerator::Generate(int &Cursor, TElement *Element)
{
    const TContentLoop loop(*this);
    while (SeekAndRun(Cursor, Element) && !BlockEnd(Cursor, Element)) {
    }
}

bool TBlockGenerator::CheckMarkerSpace(int &Cursor, TElement *Element)
{
    TParser &parser = Parser();
    const QChar ch = parser.At(Cursor);
    if (ch != QChar(' ') && ch != QChar(9))
        return false;
    int rest = Cursor + 1;
    TGenerator_ *generator = Element->Generator();
    if (generator ? generator->CheckRangeEnd(rest, Element) : parser.CheckLineEnd(rest))
        return false;
    // A space stays unread: with the cursor at 1, a tab moves it to 2 and a space leaves it at 1.
    if (ch == QChar(9))
        ++Cursor;
    return true;
}

// Looks at the last child of Element first, then climbs to the nearest ancestor with a previous
// sibling.
bool TBlockGenerator::FollowsBlank(TElement *Element)
{
    const TElement *before = Element->LastChild();
    if (!before) {
        const TElement *element = Element;
        while (element && !element->PrevSibling())
            element = element->Parent();
        if (!element)
            return true;
        before = element->PrevSibling();
    }
    return EndsWithBlank(before);
}

// Compares exact classes, so an element derived from StopClass does not stop the descent.
TElement *TBlockGenerator::LastDescendant(TElement *Element, const std::type_info &StopClass)
{
    while (typeid(*Element) != StopClass && Element->HasChildren())
        Element = Element->LastChild();
    return Element;
}

// A leaf is returned whatever its class, so the caller must check the type of the result.
TElement *TBlockGenerator::FindPrevBlock(TElement *Element, const std::type_info &StopClass)
{
    TElement *element = Element;
    while (!element->PrevSibling()) {
        element = element->Parent();
        if (!element || IsGrid(element))
            return nullptr;
    }
    TElement *found = element->PrevSibling();
    while (!IsGrid(found)) {
        if (typeid(*found) == StopClass || !found->HasChildren())
            return found;
        found = found->LastChild();
    }
    return nullptr;
}

TGenerator_F *TSectionGenerator::SeekChild(int &Cursor, TElement *Element)
{
    return Finders().InlineFinder->Seek(Cursor, Element);
}

bool TSectionGenerator::HoldsBlocks() const
{
    return false;
}

void TSingleBlockGenerator::Generate(int &, TElement *)
{}

bool TSingleBlockGenerator::HoldsBlocks() const
{
    return false;
}

// The cast is needed because ItemGenerator creates the item generator on first use.
TCharSet TDelegateGenerator::StartChars() const
{
    return const_cast<TDelegateGenerator *>(this)->ItemGenerator()->StartChars();
}

// Leaves FDetection alone, so a mere probe does not announce a first item to SeekChild.
bool TDelegateGenerator::CanDetect(int &Cursor, TElement *Parent)
{
    return Nestable(Parent) && ItemGenerator()->CanDetect(Cursor, Parent);
}

bool TDelegateGenerator::Detect(int &Cursor, TElement *Parent)
{
    FDetection = ItemGenerator()->Detection(Cursor, Parent);
    return FDetection;
}

TGenerator_F *TDelegateGenerator::SeekChild(int &Cursor, TElement *Element)
{
    // Detect has already moved the cursor past the first item's markup, so that item is handed out
    // without a second detection. The flag is cleared at once because later items must be
    // detected.
    if (FDetection) {
        FDetection = false;
        return ItemGenerator();
    }
    // Later items are tried on a copy, so a wrong indent or a failed detection leaves Cursor
    // unchanged.
    int probe = Cursor;
    if (Flags().testFlag(gfNormal) && !Parser().CheckNormalIndent(probe, Delimiter(Element)))
        return nullptr;
    if (!ItemGenerator()->Detection(probe, Element))
        return nullptr;
    Cursor = probe;
    return ItemGenerator();
}

TGenerator *TDelegateGenerator::ItemGenerator()
{
    if (!FItemGenerator)
        FItemGenerator = CreateItemGenerator();
    return FItemGenerator;
}

void TDelegateOneGenerator::Generate(int &Cursor, TElement *Element)
{
    const TContentLoop loop(*this);
    SeekAndRun(Cursor, Element);
}

// Differs from the general block in testing no nesting before the first line change and in
// recording each nested line break, blank or not. CheckCodeEnd is asked only while the line nests,
// even if no further line was reached.
bool TCodeBlockGenerator::BlockEnd(int &Cursor, TElement *Element)
{
    TParser &parser = Parser();
    bool ended = false;
    bool reached = true;
    while (!ended && reached) {
        const int lineStart = Cursor;
        reached = CheckNextLine(Cursor, Element);
        bool nested = true;
        bool isBlank = false;
        if (parser.IsBoL(Cursor))
            nested = CheckNesting(Cursor, Element, isBlank);
        if (reached && nested)
            AddClosed(Element,
                      isBlank ? TNewLine::CreateBlank(this, lineStart) : new TNewLine(this, lineStart));
        ended = !nested || CheckCodeEnd(Cursor, Element);
    }
    TraceEnd(Cursor, Element, ended);
    return ended;
}

TGenerator_F *TCodeBlockGenerator::SeekChild(int &Cursor, TElement *Element)
{
    return Finders().BlockCodeFinder->Seek(Cursor, Element);
}

bool TCodeBlockGenerator::HoldsBlocks() const
{
    return false;
}

bool TCodeBlockGenerator::CheckCodeEnd(int &, TElement *)
{
    return false;
}

} // namespace Markdown
