/*
 * Configures one tree widget as a flat list and another for dragging, and spreads an item's hint
 * over its columns.
 */
#include "ui/controls/ComCtrlsX.h"

void TListItemX::SetHint(const QString &hint)
{
    // An item without columns still gets column 0, where Hint reads.
    for (int column = 0; column < qMax(1, columnCount()); ++column)
        setData(column, Qt::ToolTipRole, hint);
}

TListView::TListView(QWidget *parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
}

TTreeView::TTreeView(QWidget *parent) : QTreeWidget(parent), m_dragAuto(this)
{
    m_dragAuto.EnableDragAuto();
}
