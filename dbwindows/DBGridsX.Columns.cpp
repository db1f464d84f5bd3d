#include "dbwindows/DBGridsX.Columns.h"

#include "dbwindows/DBGridsX.h"

#include <QHeaderView>

TColumn::TColumn(TCustomDBGridX &grid, int index, const QString &fieldName)
    : Title(fieldName), FGrid(grid), FIndex(index), FFieldName(fieldName)
{}

int TColumn::Width() const
{
    return FGrid.horizontalHeader()->sectionSize(FIndex);
}

void TColumn::SetWidth(int width)
{
    FGrid.horizontalHeader()->resizeSection(FIndex, width);
}

bool TColumn::Visible() const
{
    return !FGrid.horizontalHeader()->isSectionHidden(FIndex);
}

void TColumn::SetVisible(bool visible)
{
    if (visible == Visible())
        return;
    FHoldAuto = true;
    FGrid.ChangeColumnVisibility(*this, visible);
    FHoldAuto = false;
}
