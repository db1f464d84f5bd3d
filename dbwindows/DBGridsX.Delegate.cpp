/*
 * Draws and edits the cells of the grid. Painting first lets initStyleOption settle alignment,
 * lookup text and selection colours, then draws either a normal cell or a check box for a Boolean.
 * Booleans never get an editor: editorEvent toggles them through the grid. Other editable cells
 * get the standard editor or a drop-down list, whose object name later tells setEditorData and
 * setModelData whether to work with keys or texts.
 */
#include "dbwindows/DBGridsX.Delegate.h"

#include "dbaccess/Db.DataSet.h"
#include "dbwindows/DBGridsX.Model.h"
#include "dbwindows/DBGridsX.h"
#include "schema/Schema.Types.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

TDBGridDelegate::TDBGridDelegate(TCustomDBGridX &grid) : QStyledItemDelegate(&grid), FGrid(grid)
{}

bool TDBGridDelegate::IsBoolean(const QModelIndex &index)
{
    return index.data(TDataSetModel::FieldTypeRole).toInt() == ftBoolean;
}

// Painting and mouse handling share this rectangle, so the area that reacts is the box that is
// drawn. A 14 by 14 indicator in a 100 by 20 cell at the origin lies at 43, 3.
QRect TDBGridDelegate::CheckBoxRect(const QStyleOptionViewItem &option, const QWidget *widget)
{
    QStyle *style = widget ? widget->style() : QApplication::style();
    const QSize size(style->pixelMetric(QStyle::PM_IndicatorWidth, &option, widget),
                     style->pixelMetric(QStyle::PM_IndicatorHeight, &option, widget));
    return QStyle::alignedRect(option.direction, Qt::AlignCenter, size, option.rect);
}

void TDBGridDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // A model column without a grid column keeps the standard alignment and text.
    if (index.column() < FGrid.Columns().Count()) {
        const TColumn *column = FGrid.Columns().Items(index.column());
        option->displayAlignment = column->Alignment;
        // The base class has put the stored key into the text; the lookup replaces it for display
        // only, and the model keeps the key.
        if (column->Lookup.DataSet)
            option->text = column->LookupText(index.data(Qt::EditRole));
    }
    if (!(option->state & QStyle::State_Selected))
        return;
    const bool focused = FGrid.hasFocus();
    if (!focused && FGrid.OptionsX.contains(dgxHideSelection)) {
        // Without this state, paint fills the cell with the base colour and the style draws it as
        // not selected.
        option->state &= ~QStyle::State_Selected;
        return;
    }
    const QColor back = focused ? FGrid.SelectedColor() : FGrid.InactiveColor();
    const QColor text = focused ? FGrid.SelFontColor() : FGrid.InactFontColor();
    // The style chooses the colour group from the state of the cell, so all three are set;
    // otherwise an inactive window would bring back the style's own colours.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        option->palette.setColor(group, QPalette::Highlight, back);
        option->palette.setColor(group, QPalette::HighlightedText, text);
    }
}

void TDBGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const
{
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const QWidget *widget = cell.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    // The cell's own background first: the view has already drawn its row in the style's selection
    // colour, which the grid's colours (or a hidden selection) replace.
    painter->fillRect(cell.rect, cell.palette.color(cell.state & QStyle::State_Selected ? QPalette::Highlight
                                                                                        : QPalette::Base));
    if (!IsBoolean(index)) {
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
        return;
    }
    // The cell without text, then the check box of the value, grey for Null.
    cell.text.clear();
    // The feature flag is cleared along with the text, so the style lays out no text beside the
    // box.
    cell.features &= ~QStyleOptionViewItem::HasDisplay;
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
    const QVariant value = index.data(Qt::EditRole);
    QStyleOptionButton box;
    box.rect = CheckBoxRect(cell, widget);
    box.palette = cell.palette;
    box.state = value.toBool() ? QStyle::State_On : QStyle::State_Off;
    // Null also reads as false, so the box is drawn unchecked in both cases; only the disabled
    // colours and the missing enabled state tell Null from a stored false.
    if (value.isNull())
        box.palette.setCurrentColorGroup(QPalette::Disabled);
    else
        box.state |= QStyle::State_Enabled;
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, widget);
}

// Returning false leaves the event to the view, so a press beside the box still selects the cell
// as usual. True marks it as used up, which happens only after a toggle.
bool TDBGridDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                  const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (!IsBoolean(index))
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    bool toggle = false;
    if (event->type() == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // The event position and the cell's rectangle are both in the coordinates of the viewport,
        // so they can be compared directly.
        toggle =
            mouse->button() == Qt::LeftButton && CheckBoxRect(option, option.widget).contains(mouse->pos());
    } else if (event->type() == QEvent::KeyPress) {
        toggle = static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space;
    }
    if (!toggle || !FGrid.CanEditCell(index))
        return false;
    FGrid.ToggleBoolean(index);
    return true;
}

QWidget *TDBGridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const
{
    // No editor opens when this returns null, which keeps Booleans to the toggling in editorEvent
    // and locked cells unchanged.
    if (IsBoolean(index) || !FGrid.CanEditCell(index))
        return nullptr;
    const TColumn *column =
        index.column() < FGrid.Columns().Count() ? FGrid.Columns().Items(index.column()) : nullptr;
    // The lookup is tested before the pick list, so a column that has both is edited by key.
    if (column && column->Lookup.DataSet) {
        // The results of the lookup data set, each with its key.
        TADODataSet &lookup = *column->Lookup.DataSet;
        const int keyField = lookup.FieldIndex(column->Lookup.KeyField);
        const int resultField = lookup.FieldIndex(column->Lookup.ResultField);
        auto *list = new QComboBox(parent);
        // This name is read back in setEditorData and setModelData; the literals must stay the
        // same, or keys would be handled as texts.
        list->setObjectName(QStringLiteral("LookupList"));
        // If either field is unknown, the loop does not start and the list stays empty.
        for (int record = 0; keyField >= 0 && resultField >= 0 && record < lookup.GetRecordCount(); ++record)
            list->addItem(lookup.ValueAt(record, resultField).toString(), lookup.ValueAt(record, keyField));
        list->setMaxVisibleItems(column->DropDownRows);
        return list;
    }
    if (!column || column->PickList.isEmpty())
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto *list = new QComboBox(parent);
    list->setObjectName(QStringLiteral("PickList"));
    list->addItems(column->PickList);
    list->setMaxVisibleItems(column->DropDownRows);
    return list;
}

void TDBGridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *list = qobject_cast<QComboBox *>(editor)) {
        const QVariant value = index.data(Qt::EditRole);
        // A value that is not in the list gives index -1, which shows no entry instead of a wrong
        // one.
        list->setCurrentIndex(list->objectName() == QLatin1String("LookupList")
                                  ? list->findData(value)
                                  : list->findText(value.toString()));
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void TDBGridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *list = qobject_cast<QComboBox *>(editor)) {
        // A lookup writes the key of the chosen result, a pick list its text.
        if (list->currentIndex() >= 0) {
            const bool lookup = list->objectName() == QLatin1String("LookupList");
            model->setData(index, lookup ? list->currentData() : QVariant(list->currentText()), Qt::EditRole);
        }
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}
