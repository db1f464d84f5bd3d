/*
 * Parses grid tables, whose rows open with a separator line such as "|---|---|" and whose cells
 * are columns between '|' that may run down over several lines. The table goes on while a
 * separator follows, and a row while text stands behind the closing '|' of its last cell. Cells
 * are read one column after the other, so the cursor goes back up to the line where the next
 * column begins. On each new line the CheckInner methods store the start of the row and of the
 * column as BegPos, on which RangeEnd depends.
 */
#include "templateproc/markdown/Md.Table.Grid.h"

#include "templateproc/markdown/Md.Elements.h"
#include "templateproc/markdown/Md.Finders.h"
#include "templateproc/markdown/Md.Parser.h"

namespace Markdown {

namespace {

constexpr char16_t Bar = u'|';

bool IsRuleChar(QChar Key)
{
    return Key == u'-' || Key == u'=';
}

// Searches from the end and passes over children that are not cells; null if the row has no cell
// yet.
TElement *LastCell(const TElement *Row)
{
    if (!Row->HasChildren())
        return nullptr;
    for (int index = Row->ChildCount() - 1; index >= 0; --index)
        if (TElement *child = Row->Elements()->At(index); dynamic_cast<TCell *>(child))
            return child;
    return nullptr;
}

} // namespace

TGeneratorFlags TGridCellGenerator::Flags() const
{
    return gfIsDelegated | gfFullNesting | gfIsGrid;
}

TCharSet TGridCellGenerator::Delimiter(TElement *)
{
    return StartChars();
}

bool TGridCellGenerator::CheckRangeBegin(int &Cursor, TElement *Element)
{
    return CheckNesting(Cursor, Element);
}

bool TGridCellGenerator::RangeEnd(int &Cursor, TElement *Element)
{
    TParser &parser = Parser();
    const TElement *row = Element->Parent();
    bool ended = false;
    // At the '|' that opens the column only the line end ends the range.
    if (Cursor != Element->BegPos() && !(row && Cursor == row->BegPos())) {
        int probe = Cursor;
        // In "| a | b |" the first cell ends at 5, on the '|' that opens the second one; the
        // second cell steps over the '|' at 9, because the line ends after it, and ends at 10.
        parser.SkipSpace(probe);
        if (parser.IsEqual(probe, QChar(Bar))) {
            if (parser.IsLineEnd(probe + 1))
                ++probe;
            Cursor = probe;
            ended = true;
        }
    }
    if (!ended)
        ended = ParentRangeEnd(Cursor, Element);
    // Ranges on the next line are tested before the cursor gets there (the '|' that begins the line
    // must not end the range): the row and the cell learn where their columns begin on it.
    if (ended && Cursor > Element->BegPos() && !Element->Closed()) {
        int next = Cursor;
        parser.SeekEol(next);
        if (parser.CheckEoL(next) && !parser.IsEoF(next))
            CheckNesting(next, Element);
    }
    return ended;
}

// At the start of a line the cell ends if the nesting no longer holds there. Where its range ends
// within a line, the cell goes on to its column on the next line, if the nesting reaches that far.
bool TGridCellGenerator::BlockEnd(int &Cursor, TElement *Element)
{
    bool ended = false;
    if (Parser().IsBoL(Cursor)) {
        bool blank = false;
        ended = !CheckNesting(Cursor, Element, blank);
    }
    // A copy, since the range end is only asked for here and Cursor must still mark the end of
    // this line's content.
    int rest = Cursor;
    if (!ended && CheckRangeEnd(rest, Element)) {
        const int lineEnd = Cursor;
        if (CheckNextLine(Cursor, Element))
            AddClosed(Element, new TBlankLine(this, lineEnd));
        ended = !CheckNesting(Cursor, Element);
    }
    TraceEnd(Cursor, Element, ended);
    return ended;
}

TCharSet TGridCellGenerator::StartChars() const
{
    return CharsOf(QString(QChar(Bar)));
}

bool TGridCellGenerator::Detect(int &Cursor, TElement *Parent)
{
    // A '|' followed by '-' or '=' begins a separator line and not a cell.
    if (!dynamic_cast<TRow *>(Parent) || IsRuleChar(Parser().AsKey(Cursor + 1)))
        return false;
    return Parser().CheckKey(Cursor, QChar(Bar));
}

bool TGridCellGenerator::CheckInner(int &Cursor, TElement *Element)
{
    TParser &parser = Parser();
    if (IsRuleChar(parser.AsKey(Cursor + 1)))
        return false;
    int probe = Cursor;
    parser.CheckKey(probe, QChar(Bar));
    // Each closed cell of the row stands for one column to step over. In "| a | b |" with one
    // closed cell, probe goes from 2 to the '|' at 5 and on to 6, so BegPos becomes 5 and the
    // content is read from 6.
    for (const TElement *cell : *Element->Parent()->Elements()) {
        if (!dynamic_cast<const TCell *>(cell) || !cell->Closed())
            continue;
        if (!parser.IsLineEnd(probe) && parser.SkipTo(probe, QChar(Bar)))
            ++probe;
    }
    Element->SetBegPos(probe - 1);
    Cursor = probe;
    return true;
}

TGeneratorFlags TGridRowGenerator::Flags() const
{
    return gfIsDelegated | gfNoBlankLines | gfFullNesting | gfIsGrid;
}

// Looks ahead from the last cell for a further column, line by line, until a line no longer
// belongs to the row. A row without a cell cannot end yet.
bool TGridRowGenerator::BlockEnd(int &Cursor, TElement *Element)
{
    TParser &parser = Parser();
    TElement *cell = LastCell(Element);
    if (!cell) {
        TraceEnd(Cursor, Element, false);
        return false;
    }
    // The closing '|' of the last cell on the line where it began, then the same column on each
    // following content line: where anything but white space follows it, a further cell begins.
    int closing = cell->StartPos() + 1;
    bool found = parser.SkipTo(closing, QChar(Bar));
    int line = closing;
    for (;;) {
        if (found && !parser.IsLineEnd(closing + 1)) {
            // Back to the '|' that opens the further cell, which may stand on a line above the one
            // where the last cell ended.
            Cursor = closing;
            TraceEnd(Cursor, Element, false);
            return false;
        }
        parser.SeekEol(line);
        parser.CheckEoL(line);
        int column = line;
        if (parser.IsEoF(line) || !CheckNesting(column, Element) ||
            !ItemGenerator()->CheckInner(column, cell))
            break;
        // A closed last cell counts itself in CheckInner, so column stands just behind its closing
        // '|'.
        closing = column - 1;
        found = parser.IsEqual(closing, QChar(Bar));
        line = column;
    }
    // The start of the line that stopped the search, where the table's BlockEnd can look for the
    // next separator.
    Cursor = line;
    TraceEnd(Cursor, Element, true);
    return true;
}

// Accepts "|---|===|" but not "| --", as a '-' or '=' must follow the first '|' directly. Cursor
// moves only on success.
bool TGridRowGenerator::CheckSeparator(int &Cursor)
{
    TParser &parser = Parser();
    int probe = Cursor;
    if (!parser.CheckKey(probe, QChar(Bar)) || !parser.CheckKey(probe, CharsOf(QStringLiteral("-="))))
        return false;
    parser.SkipAll(probe, CharsOf(QStringLiteral("-=|")));
    Cursor = probe;
    return true;
}

bool TGridRowGenerator::CanDetect(int &Cursor, TElement *Parent)
{
    int probe = Cursor;
    if (!CheckSeparator(probe) || !CheckLineRest(probe, Parent))
        return false;
    Cursor = probe;
    return true;
}

bool TGridRowGenerator::Detect(int &Cursor, TElement *Parent)
{
    TParser &parser = Parser();
    int probe = Cursor;
    if (!CheckSeparator(probe))
        return false;
    // Checked first, mounted then: a refused line leaves no pending attributes behind.
    int rest = probe;
    if (!CheckLineRest(rest, Parent))
        return false;
    // Starts again from the end of the separator, because rest has already passed what is to be
    // mounted.
    MountLineRest(probe, Parent);
    parser.CheckLineEnd(probe);
    parser.CheckEoL(probe);
    Cursor = probe;
    return true;
}

// At the start of a line the row's own nesting is consumed before a child is sought; a line
// outside the row yields null.
TGenerator_F *TGridRowGenerator::SeekChild(int &Cursor, TElement *Element)
{
    if (Parser().IsBoL(Cursor)) {
        int probe = Cursor;
        if (!CheckNesting(probe, Element))
            return nullptr;
        Cursor = probe;
    }
    return TRowGenerator::SeekChild(Cursor, Element);
}

// Accepts a content line and stores its first '|' as BegPos. A separator line is refused, which
// ends the row above it.
bool TGridRowGenerator::CheckInner(int &Cursor, TElement *Element)
{
    TParser &parser = Parser();
    int probe = Cursor;
    if (!parser.CheckNormalIndent(probe, Delimiter(Element)) || !parser.IsEqual(probe, QChar(Bar)))
        return false;
    const QChar next = parser.AsKey(probe + 1);
    if (IsRuleChar(next)) {
        // The separator below a row decides whether it is a header: "|===" sets the mark and
        // "|---" clears it.
        Element->SetTabHeader(next == u'=');
        return false;
    }
    Element->SetBegPos(probe);
    Cursor = probe;
    return true;
}

TGenerator *TGridRowGenerator::CreateItemGenerator()
{
    return Finders().GeneratorsList->DelegateGenerators->FindByClass<TGridCellGenerator>();
}

TGeneratorFlags TGridTableGenerator::Flags() const
{
    return gfNormal | gfIsGrid;
}

// The table goes on only from the start of a line that keeps its nesting and holds the separator
// of a further row.
bool TGridTableGenerator::BlockEnd(int &Cursor, TElement *Element)
{
    TParser &parser = Parser();
    bool ended = true;
    int nested = Cursor;
    if (parser.IsBoL(Cursor) && CheckNesting(nested, Element)) {
        int separator = nested;
        ended = !parser.CheckNormalIndent(separator, Delimiter(Element)) ||
                !ItemGenerator()->CanDetect(separator, Element);
        // Moves past the nesting only; the separator itself is left for the row's Detect.
        if (!ended)
            Cursor = nested;
    }
    TraceEnd(Cursor, Element, ended);
    return ended;
}

TGenerator *TGridTableGenerator::CreateItemGenerator()
{
    return Finders().GeneratorsList->DelegateGenerators->FindByClass<TGridRowGenerator>();
}

} // namespace Markdown
