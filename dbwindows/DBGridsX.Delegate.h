#pragma once

#include <QStyledItemDelegate>

// The cells of a data grid: the selection in the grid's colours (selected colours while it has the
// focus, inactive ones while not, none with dgxHideSelection), Boolean fields as a centred check box
// (grey for Null) that a click inside it or the space key toggles without an editor, and a drop-down
// list editor for columns with a pick list.

class TCustomDBGridX;

class TDBGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit TDBGridDelegate(TCustomDBGridX &grid);
    // The check box of a cell.
    static QRect CheckBoxRect(const QStyleOptionViewItem &option, const QWidget *widget);
    static bool IsBoolean(const QModelIndex &index);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    TCustomDBGridX &FGrid;
};
