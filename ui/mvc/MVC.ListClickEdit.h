#pragma once

#include "uicore/mvc/MVC.EntryTypes.h"

#include <QPoint>
#include <QRect>

#include <array>
#include <memory>

class TEntry;

// Changes an entry by a click on its cell; answers whether the click changed it (then the cell is
// not edited in place).
class TClickEdit
{
public:
    virtual ~TClickEdit() = default;
    virtual bool Click(TEntry *entry, const QRect &cell, bool single, const QPoint &click) = 0;
};

// An icon cell: a hit in the icon's area and a miss both go to the entry, which decides.
class TEditIcon : public TClickEdit
{
public:
    bool Click(TEntry *entry, const QRect &cell, bool single, const QPoint &click) override;
};

// A text-and-icon cell: only a hit on the icon changes the entry.
class TEditTextIcon : public TClickEdit
{
public:
    bool Click(TEntry *entry, const QRect &cell, bool single, const QPoint &click) override;
};

// The click edits of one view, made on first use per paint type.
class TClickEditList
{
public:
    static bool HasEditor(TPaintType paintType);
    // Null for a paint type without click edit.
    TClickEdit *GetEditor(TPaintType paintType);

private:
    std::array<std::unique_ptr<TClickEdit>, 5> FClickEdits;
};
