/*
 * Ties a column's width and visibility to its header section, addressed by the logical index, so
 * nothing is stored twice. Showing or hiding goes through the grid.
 */
#include "dbwindows/DBGridsX.Columns.h"

#include "dbaccess/Db.DataSet.h"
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
    // An unchanged state returns early, so the grid is not asked to size its columns again.
    if (visible == Visible())
        return;
    FHoldAuto = true;
    FGrid.ChangeColumnVisibility(*this, visible);
    FHoldAuto = false;
}

QString TColumn::LookupText(const QVariant &key) const
{
    TADODataSet *lookup = Lookup.DataSet;
    const int keyField = lookup ? lookup->FieldIndex(Lookup.KeyField) : -1;
    const int resultField = lookup ? lookup->FieldIndex(Lookup.ResultField) : -1;
    // A null key, a missing lookup or an unknown field skips the search. Otherwise the records are
    // walked in order and the first match wins, so the cost grows with the lookup's size for each
    // cell drawn.
    if (keyField >= 0 && resultField >= 0 && !key.isNull()) {
        for (int record = 0; record < lookup->GetRecordCount(); ++record) {
            if (lookup->ValueAt(record, keyField) == key)
                return lookup->ValueAt(record, resultField).toString();
        }
    }
    return key.toString();
}
