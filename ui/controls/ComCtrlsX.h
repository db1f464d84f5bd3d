#pragma once

#include "ui/controls/Controls.Utils.h"

#include <QTreeWidget>

// An item of a list view with a hint of its own, shown as the item's tool tip.
class TListItemX : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;

    QString Hint() const { return data(0, Qt::ToolTipRole).toString(); }
    void SetHint(const QString &hint);
};

// The program's list view: a flat list of rows in report view (a tree widget of one level without
// root decoration), scrolling row by row, so that list utilities count rows as lines.
class TListView : public QTreeWidget
{
    Q_OBJECT

public:
    explicit TListView(QWidget *parent = nullptr);
};

// The program's tree view: expands the node a drag rests on for 1.6 seconds and scrolls while
// something is dragged out across its top edge or near its bottom.
class TTreeView : public QTreeWidget
{
    Q_OBJECT

public:
    explicit TTreeView(QWidget *parent = nullptr);

private:
    TTreeViewUtils m_dragAuto;
};
