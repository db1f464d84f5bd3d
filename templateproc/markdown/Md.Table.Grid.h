#pragma once

#include "templateproc/markdown/Md.Table.h"

namespace Markdown {

// A cell of a grid table: a column between '|' characters. Its content is the same column on every
// content line of its row (columns are counted by their '|', not by their position), so the lines of a
// column continue the cell's paragraphs and an empty segment separates them.
class TGridCellGenerator : public TCellGenerator
{
public:
    TGridCellGenerator() { FOwnsRangeEnd = true; }
    TGeneratorFlags Flags() const override;
    // No block inside a cell starts with '|'.
    TCharSet Delimiter(TElement *Element) override;
    // A line continues the cell when it carries the cell's column.
    bool CheckRangeBegin(int &Cursor, TElement *Element) override;
    bool BlockEnd(int &Cursor, TElement *Element) override;
    TCharSet StartChars() const override;
    bool Detect(int &Cursor, TElement *Parent) override;
    // Moves past the '|' that opens the cell's column on the line, skipping one column for every cell
    // of the row that is already finished.
    bool CheckInner(int &Cursor, TElement *Element) override;

protected:
    // The column ends at the next '|' (consumed when only white space follows it) or at the line end.
    bool RangeEnd(int &Cursor, TElement *Element) override;
};

// A row of a grid table: opened by a separator line ('|' and '-' or '=', then only '-', '=' and '|'),
// ended by the next one; a separator of '=' below a row makes it a header row.
class TGridRowGenerator : public TRowGenerator
{
public:
    TGeneratorFlags Flags() const override;
    // Asked after each finished cell: whether a further cell begins on a line of the row.
    bool BlockEnd(int &Cursor, TElement *Element) override;
    bool CanDetect(int &Cursor, TElement *Parent) override;
    bool Detect(int &Cursor, TElement *Parent) override;
    // At the start of the row's first content line the markers of the containers (a quote's '>', an
    // item's indent) come before the first cell.
    TGenerator_F *SeekChild(int &Cursor, TElement *Element) override;
    // A content line: normal indent and a '|' that opens no separator.
    bool CheckInner(int &Cursor, TElement *Element) override;
    TGenerator *CreateItemGenerator() override;

private:
    bool CheckSeparator(int &Cursor);
};

// A grid table: rows for as long as separator lines follow.
class TGridTableGenerator : public TTableGenerator
{
public:
    TGeneratorFlags Flags() const override;
    bool BlockEnd(int &Cursor, TElement *Element) override;
    TGenerator *CreateItemGenerator() override;
};

} // namespace Markdown
