#pragma once

#include "templateproc/markdown/Md.Table.h"

namespace Markdown {

// A cell of a flat table: '%' and a marker space at the start of a line; its blocks go on over
// block-indented lines, and a blank line ends it.
class TFlatCellGenerator : public TCellGenerator
{
public:
    TGeneratorFlags Flags() const override;
    // A one-line block (heading, rule) ends at its line end: the cell goes on with the next line, but
    // a blank line ends it.
    bool BlockEnd(int &Cursor, TElement *Element) override;
    TCharSet StartChars() const override;
    bool Detect(int &Cursor, TElement *Parent) override;

    // The first cell of a row has no marker of its own: it begins where the row marker ends.
    void StartAfterRowMarker(int StartPos) { FStartPos = StartPos; }
};

// A row of a flat table: "%-" (or "%#" for a header row) and a marker space; the marker also opens the
// row's first cell, further cells follow on lines of their own.
class TFlatRowGenerator : public TRowGenerator
{
public:
    TGeneratorFlags Flags() const override;
    TCharSet StartChars() const override;
    bool CanDetect(int &Cursor, TElement *Parent) override;
    bool Detect(int &Cursor, TElement *Parent) override;
    TElement *CreateElement(int StartPos) override;
    TGenerator *CreateItemGenerator() override;

private:
    bool CheckRowMarker(int &Cursor, TElement *Parent);
};

// A flat table: rows for as long as the next line that is not blank starts a row.
class TFlatTableGenerator : public TTableGenerator
{
public:
    TGenerator *CreateItemGenerator() override;
};

} // namespace Markdown
