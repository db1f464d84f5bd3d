/*
 * Recognises flat tables by their '%' markers, with the table handing over to rows and the rows to
 * cells through delegated generators found by class. A row marker also opens the first cell, so
 * the row's Detect has to tell the cell generator where that cell starts; later cells are detected
 * by their own marker.
 */
#include "templateproc/markdown/Md.Table.Flat.h"

#include "templateproc/markdown/Md.Elements.h"
#include "templateproc/markdown/Md.Finders.h"
#include "templateproc/markdown/Md.Parser.h"

namespace Markdown {

namespace {

const QString CellMarker = QStringLiteral("%");

} // namespace

TGeneratorFlags TFlatCellGenerator::Flags() const
{
    return gfNormal | gfInnerBlockIndent | gfIsDelegated | gfNoBlankLines;
}

// Looks at the next line through a copy of the cursor and moves there only if that line belongs to
// the element and is not blank. The base class then decides from the position reached.
bool TFlatCellGenerator::BlockEnd(int &Cursor, TElement *Element)
{
    if (!Parser().IsBoL(Cursor)) {
        int next = Cursor;
        if (CheckNextLine(next, Element) && !Parser().IsLineEnd(next))
            Cursor = next;
    }
    return TCellGenerator::BlockEnd(Cursor, Element);
}

TCharSet TFlatCellGenerator::StartChars() const
{
    return CharsOf(CellMarker);
}

bool TFlatCellGenerator::Detect(int &Cursor, TElement *Parent)
{
    int probe = Cursor;
    if (!Parser().CheckKey(probe, QChar(u'%')) || !CheckMarkerSpace(probe, Parent))
        return false;
    Cursor = probe;
    return true;
}

TGeneratorFlags TFlatRowGenerator::Flags() const
{
    return gfNormal | gfIsDelegated | gfNoBlankLines;
}

TCharSet TFlatRowGenerator::StartChars() const
{
    return CharsOf(CellMarker);
}

bool TFlatRowGenerator::CheckRowMarker(int &Cursor, TElement *Parent)
{
    TParser &parser = Parser();
    int probe = Cursor;
    if (!parser.CheckKey(probe, QChar(u'%')) || !parser.CheckKey(probe, CharsOf(QStringLiteral("-#"))) ||
        !CheckMarkerSpace(probe, Parent))
        return false;
    Cursor = probe;
    return true;
}

bool TFlatRowGenerator::CanDetect(int &Cursor, TElement *Parent)
{
    return CheckRowMarker(Cursor, Parent);
}

bool TFlatRowGenerator::Detect(int &Cursor, TElement *Parent)
{
    const int start = Cursor;
    if (!CheckRowMarker(Cursor, Parent))
        return false;
    // The row marker is two characters long: with '%' at 10 the first cell starts at 12, before
    // the marker space. The cast relies on CreateItemGenerator returning the flat cell generator.
    static_cast<TFlatCellGenerator *>(ItemGenerator())->StartAfterRowMarker(start + 2);
    FDetection = true;
    return true;
}

TElement *TFlatRowGenerator::CreateElement(int StartPos)
{
    TElement *row = TRowGenerator::CreateElement(StartPos);
    // StartPos is the '%', so the next character tells "%#" from "%-".
    row->SetTabHeader(Parser().AsKey(StartPos + 1) == u'#');
    return row;
}

TGenerator *TFlatRowGenerator::CreateItemGenerator()
{
    return Finders().GeneratorsList->DelegateGenerators->FindByClass<TFlatCellGenerator>();
}

TGenerator *TFlatTableGenerator::CreateItemGenerator()
{
    return Finders().GeneratorsList->DelegateGenerators->FindByClass<TFlatRowGenerator>();
}

} // namespace Markdown
