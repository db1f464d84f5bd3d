#pragma once

#include "dbwindows/DBGridsX.Columns.h"
#include "foundation/base/ClassesX.EnumSetOf.h"

#include <QColor>
#include <QPoint>
#include <QTableView>

#include <functional>

// The data grid of the database windows: a table view over a data set, its records fetched a page at a
// time, with one column per field. It sorts by a click on a column title (through index field names:
// ascending, descending, back to the default order) and marks the sort column's title, draws Boolean
// fields as check boxes that a click or the space key toggles, sizes the columns that ask for it to
// fill its width exactly, offers a menu of the columns to hide and show them, reports the record under
// the mouse, shows column titles as hints and draws the selection in its own colours.
// Main thread only; the data set outlives the grid or is replaced before it goes.

class TADODataSet;
class TDataSetModel;
class TIndexSortProxy;
class QMenu;

MORV_ENUM(TDBGridOptionX, dgxSortClick, dgxDefaultOrder, dgxTitleToHint, dgxHideSelection, dgxDrawAfterUser,
          dgxHideColumns, dgxHideEdit);
using TDBGridOptionsX = TEnumSetOf<TDBGridOptionX>;

class TCustomDBGridX : public QTableView
{
    Q_OBJECT

public:
    enum TSortMarker
    {
        smNone,
        smUp,
        smDown
    };

    explicit TCustomDBGridX(QWidget *parent = nullptr);
    ~TCustomDBGridX() override;

    // Shows the data set's records (nullptr: none) with a new column per field; call it again after the
    // data set was reopened or closed.
    void SetDataSet(TADODataSet *dataSet);
    TADODataSet *DataSet() const { return FDataSet; }
    TDBGridColumns &Columns() { return FColumns; }
    // The first column of the field of exactly that name; nullptr for an empty name or none.
    TColumn *GetColumn(const QString &fieldName) const;
    // The record number of a row as shown; -1 for none.
    int RecordOfRow(int row) const;

    TDBGridOptionsX OptionsX{dgxSortClick, dgxTitleToHint, dgxHideColumns};
    // The field the data is sorted by by default, and the index field names of the default order.
    QString DefaultSort;
    QString DefaultIndex;
    // No cell can be edited.
    bool ReadOnly = false;

    // Sorts by column (nullptr: the default order) unless that is the current sort already.
    void Sort(TColumn *column, bool desc);
    TColumn *SortColumn() const { return FSort; }
    bool SortDesc() const { return FDesc; }
    // The index field names the records are shown in.
    QString IndexFieldNames() const;
    TSortMarker SortMarker(int logicalColumn) const;

    // Sizes the automatic columns to the grid's width (nothing before a data set was shown).
    void AutoSizeColumns();

    QColor SelectedColor() const { return FSelectedColor; }
    void SetSelectedColor(const QColor &color);
    QColor InactiveColor() const { return FInactiveColor; }
    void SetInactiveColor(const QColor &color);
    // The text colours that go with the selection colours.
    QColor SelFontColor() const { return FSelFontColor; }
    QColor InactFontColor() const { return FInactFontColor; }

    // Called with the record row (-1 for the title row and below the last record) and column under the
    // mouse when that cell changes; the data set's current record is that row during the call.
    std::function<void(int row, int column)> OnMouseHover;

    // The grid's own context menu (not owned); without one the column menu serves.
    void SetPopupMenu(QMenu *menu) { FPopupMenu = menu; }
    QMenu *PopupMenu() const { return FPopupMenu; }
    // The menu of the columns, built on each showing.
    QMenu *ColumnMenu() const { return FColumnMenu; }
    // The hint the grid shows outside its columns.
    void SetGridHint(const QString &hint);

    // Boolean cells: is the cell editable now, and toggles its value.
    bool CanEditCell(const QModelIndex &index) const;
    void ToggleBoolean(const QModelIndex &index);

signals:
    // A click on a column title, after the grid sorted by it.
    void TitleClick(TColumn *column);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    friend class TColumn;
    void ChangeColumnVisibility(TColumn &column, bool visible);
    void SortByTitle(TColumn &column);
    // The index field names of a column; empty when it cannot sort.
    QString SortKey(const TColumn *column) const;
    void ApplySort(TColumn *column, bool desc, const QString &key);
    void ShowColumnMenu(const QPoint &globalPos);
    bool AllColumnsHidden() const;
    void TitlePressed(QMouseEvent *event);
    void MouseHover(int row, int column);
    void UpdateHover(QObject *watched, const QPoint &pos);

    TADODataSet *FDataSet = nullptr;
    TDataSetModel *FModel = nullptr;
    TIndexSortProxy *FProxy;
    TDBGridColumns FColumns;
    TColumn *FSort = nullptr;
    bool FDesc = false;
    bool FCanSort = false;
    QPoint FHover{-1, -1};
    QString FOrigHint;
    QColor FSelectedColor;
    QColor FInactiveColor;
    QColor FSelFontColor;
    QColor FInactFontColor;
    QMenu *FColumnMenu;
    QMenu *FPopupMenu = nullptr;
    // True once a data set was shown: sizing waits for it.
    bool FEnabledAuto = false;
    bool FSizeLock = false;
};

class TDBGridX : public TCustomDBGridX
{
    Q_OBJECT

public:
    using TCustomDBGridX::TCustomDBGridX;
};
