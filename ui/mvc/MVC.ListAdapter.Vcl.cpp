/*
 * Shows the entries of a collection in a QTreeView used as a flat grid and edits them in place.
 * TListViewAdapter is the view's model and its event filter in one; the two subclasses say through
 * ValidPoint, EntryAt and NextPoint which entry a cell stands for, either the properties of one
 * record as rows or one record per row. A click travels from eventFilter through HandleClick to
 * BeginEdit, which changes the value at once or opens an editor by way of the delegate. DoneEdit
 * takes the value over, closes the editor and then reports the change. FInEdit guards this path:
 * it is set before the view is asked to edit and cleared before the editor closes. EntryAt checks
 * nothing, so ValidPoint has to come first.
 */
#include "ui/mvc/MVC.ListAdapter.Vcl.h"

#include "ui/mvc/MVC.ImageList.h"
#include "ui/mvc/MVC.InplaceEdit.Vcl.h"
#include "ui/mvc/MVC.ListAction.Vcl.h"
#include "ui/mvc/MVC.ListClickEdit.h"
#include "ui/mvc/MVC.ListPainter.h"
#include "ui/mvc/MVC.ViewUtils.h"
#include "uicore/mvc/MVC.Agents.h"
#include "uicore/mvc/MVC.DataSet.h"
#include "uicore/mvc/MVC.EntryTypes.h"
#include "uicore/mvc/MVC.Types.h"

#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QTreeView>

#include <algorithm>
#include <cmath>
#include <utility>

// A painted cell's 16-pixel icon with a pixel above and below.
constexpr int PaintedRowHeight = 18;

// Draws the cells that paint themselves and lays the adapter's in-place editor over the cell. The editors
// belong to the adapter's editor list and outlive the edit (hidden in between); they hand their keys to the
// adapter themselves, so Qt's own commit and revert of editors stays out of the way.
class TCellEditDelegate : public QStyledItemDelegate
{
public:
    explicit TCellEditDelegate(TListViewAdapter *adapter)
        : QStyledItemDelegate(adapter->ListView()), FAdapter(adapter)
    {}

    QWidget *Editor() const { return FControl; }

    // Closes the editor without letting Qt store its value. Hiding the control moves the focus, and
    // the editor may answer that by closing again: the control is forgotten first. Qt also closes an
    // editor itself when the current cell changes; the control then no longer belongs to the cell.
    void Close()
    {
        QWidget *control = FControl;
        FControl = nullptr;
        const TGridPoint cell = FAdapter->EditIndex();
        // NoHint keeps the view from opening another editor in a neighbouring cell.
        if (control && FAdapter->ListView()->indexWidget(FAdapter->index(cell.Row, cell.Col)) == control)
            emit closeEditor(control, NoHint);
    }

    // Runs inside the view's edit call, after OpenEditor has chosen the editor. The parent offered
    // by Qt is ignored, as the control comes from the editor list. A null result means that the
    // view opens nothing.
    QWidget *createEditor(QWidget *, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        TEditor *editor = FAdapter->CurrentEditor();
        FControl = editor ? editor->Control() : nullptr;
        return FControl;
    }
    // Qt places the editor before it loads the value; a list fits its rows to the loaded items, so it
    // is placed once more.
    void setEditorData(QWidget *, const QModelIndex &) const override
    {
        if (TEditor *editor = FAdapter->CurrentEditor()) {
            editor->SetValue(FAdapter->EntryAt(FAdapter->EditIndex()));
            editor->SetBounds(FCell);
        }
    }
    void updateEditorGeometry(QWidget *control, const QStyleOptionViewItem &option,
                              const QModelIndex &) const override
    {
        TEditor *editor = FAdapter->CurrentEditor();
        if (!editor || editor->Control() != control)
            return;
        QWidget *viewport = FAdapter->ListView()->viewport();
        // The option's rectangle is in viewport coordinates, but the control may sit in another
        // widget. That parent has to be the viewport or one of its ancestors, or mapTo cannot
        // translate.
        FCell = QRect(viewport->mapTo(control->parentWidget(), option.rect.topLeft()), option.rect.size());
        editor->SetBounds(FCell);
    }
    // The view gives every row the first row's height: rows grow to the icons when any column paints.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // The larger height wins: a text height of 14 grows to 18, one of 22 stays.
        if (FAdapter->HasPaintedCells())
            size.setHeight(std::max(size.height(), PaintedRowHeight));
        return size;
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (!FAdapter->PaintCell(*painter, option, index))
            QStyledItemDelegate::paint(painter, option, index);
    }
    // The adapter stores the value itself (DoneEdit).
    void setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const override {}
    // The editor list keeps the control for the next edit.
    void destroyEditor(QWidget *control, const QModelIndex &) const override
    {
        // Only the current control is forgotten; the end of an older one must not drop the editor
        // opened since.
        if (control == FControl)
            FControl = nullptr;
    }

protected:
    // The inherited filter commits or closes on Enter, Tab, Escape and loss of focus. Answering
    // false passes these events on to the control.
    bool eventFilter(QObject *, QEvent *) override { return false; }
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QBrush brush = FAdapter->CaptionBackground(index);
        if (brush.style() != Qt::NoBrush) {
            // The style would paint the selection colour over the brush if the cell still counted
            // as selected.
            option->backgroundBrush = brush;
            option->state &= ~QStyle::State_Selected;
        }
    }

private:
    TListViewAdapter *FAdapter;
    // Mutable, because Qt declares the delegate functions that set these as const.
    mutable QPointer<QWidget> FControl;
    // The cell in the coordinates of the editor's parent.
    mutable QRect FCell;
};

namespace {

constexpr TGridPoint NoPoint{-1, -1};
// No hint shown yet: differs from every cell, also from the empty area (NoPoint).
constexpr TGridPoint NoHint{-2, -2};
// A mouse that moved farther between press and release dragged instead of clicking.
constexpr double ClickDistance = 3.0;
// The backgrounds of painted cells in selected rows and in the row under the mouse of a set.
const QColor SelectedBackground(198, 230, 255);
const QColor HotBackground(228, 246, 255);

// The model is flat, so the parent of all rows is the invalid index.
QModelIndex Root()
{
    return {};
}

} // namespace

// Members are initialised in the order of their declaration, not of this list. The painter list
// takes the image server's pointer and the delegate asks for ListView(), so both sources have to
// be declared earlier.
TListViewAdapter::TListViewAdapter(QTreeView *listView, TEntryCollection *entries, TImageList *images)
    : FEntries(entries), FListView(listView), FListViewObject(listView),
      FImageListServer(std::make_unique<TImageListServer>(images)),
      FPainterList(std::make_unique<ListPainter::TPainterList>(FImageListServer.get())),
      FEditorList(std::make_unique<TEditorList>(this, listView)),
      FClickEditList(std::make_unique<TClickEditList>()), FDelegate(new TCellEditDelegate(this))
{
    // Setting the model also gives the view a new selection model, the one that HookSelection
    // connects to later.
    FListView->setModel(this);
    FListView->setRootIsDecorated(false);
    FListView->header()->setStretchLastSection(false);
    FListView->setItemsExpandable(false);
    FListView->setUniformRowHeights(true);
    // The view starts no edit by itself; BeginEdit alone decides.
    FListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FListView->setItemDelegate(FDelegate);
    // Without tracking, moves arrive only while a button is held, and neither the row under the
    // mouse nor the hint would follow.
    FListView->setMouseTracking(true);
    // Mouse events go to the viewport and keys to the view itself, so both are watched.
    FListView->viewport()->installEventFilter(this);
    FListView->installEventFilter(this);
    // MouseMove overwrites the view's tool tip, so the one set beforehand is kept for HintAt.
    FHint = FListView->toolTip();
    connect(FListView->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { CloseEdit(); });
}

TListViewAdapter::~TListViewAdapter()
{
    // Cleared first: hiding the editor moves the focus, and a DoneEdit called from there must find
    // no edit to store.
    FInEdit = false;
    // When the view is gone, its child, the delegate, went with it.
    if (FListView) {
        FDelegate->Close();
        FListView->removeEventFilter(this);
        FListView->viewport()->removeEventFilter(this);
        // The view does not own its delegate and would keep a dangling pointer after the delete.
        FListView->setItemDelegate(nullptr);
        delete FDelegate.data();
    }
}

QWidget *TListViewAdapter::Editor() const
{
    return FInEdit && FDelegate ? FDelegate->Editor() : nullptr;
}

int TListViewAdapter::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : FRowCount;
}

int TListViewAdapter::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(FCaptions.size());
}

QVariant TListViewAdapter::data(const QModelIndex &index, int role) const
{
    const TGridPoint cell{index.row(), index.column()};
    // The view may ask for a cell that has a row but no entry, such as a record with fewer entries
    // than there are columns.
    if (!ValidPoint(cell))
        return {};
    TEntry *entry = EntryAt(cell);
    switch (role) {
    case Qt::DisplayRole:
        return CellText(entry, cell.Col);
    case Qt::ForegroundRole:
        // An invalid variant leaves the text colour to the palette.
        return entry->Color().isValid() ? QVariant(entry->Color()) : QVariant();
    default:
        return {};
    }
}

QVariant TListViewAdapter::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < FCaptions.size())
        return FCaptions[section];
    return {};
}

Qt::ItemFlags TListViewAdapter::flags(const QModelIndex &index) const
{
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // Only the cell being edited is editable for Qt, so that no view opens an editor behind the adapter.
    if (FInEdit && TGridPoint{index.row(), index.column()} == FEditIndex)
        result |= Qt::ItemIsEditable;
    return result;
}

void TListViewAdapter::SetDragMode(TDragMode value)
{
    TListAdapter::SetDragMode(value);
    // Only the automatic mode lets the view start a drag on its own.
    FListView->setDragEnabled(value == dmAutomatic);
}

void TListViewAdapter::BeginUpdate()
{
    // Calls may be nested; only the outermost pair switches the view. Two begins and two ends
    // count 1, 2, 1, 0, and painting resumes at 0.
    if (FUpdates++ == 0)
        FListView->setUpdatesEnabled(false);
}

void TListViewAdapter::EndUpdate()
{
    // A surplus call is ignored, so the count never falls below zero.
    if (FUpdates > 0 && --FUpdates == 0)
        FListView->setUpdatesEnabled(true);
}

void TListViewAdapter::Append()
{
    Insert(FRowCount);
}

void TListViewAdapter::Insert(int index)
{
    // An index outside the list is moved to its nearest end: 9 in a list of 3 rows inserts at row
    // 3.
    index = std::clamp(index, 0, FRowCount);
    beginInsertRows(Root(), index, index);
    // The count has to change between begin and end, because the view compares the model before
    // and after.
    ++FRowCount;
    endInsertRows();
}

void TListViewAdapter::Delete(int index)
{
    if (index < 0 || index >= FRowCount)
        return;
    beginRemoveRows(Root(), index, index);
    --FRowCount;
    endRemoveRows();
}

void TListViewAdapter::Clear()
{
    // An open edit is dropped without storing its value, since the rows it belongs to disappear.
    FInEdit = false;
    if (FDelegate)
        FDelegate->Close();
    // Makes the next mouse move set the hint anew, even over the same cell, whose content may have
    // changed.
    FLastHint = NoHint;
    SetRowCount(0);
}

void TListViewAdapter::InitMenu()
{
    if (FEntries->Agent() && FEntries->Agent()->SaveAsMenuOnly())
        FPopupActions = std::make_unique<TPopupActionsList>(FListView, FEntries, this);
}

void TListViewAdapter::SaveAs()
{
    // The dialog is made once and belongs to the view. The name is suggested only then, so a later
    // export starts from what the dialog still holds.
    if (!FSaveDialog) {
        FSaveDialog = new QFileDialog(FListView, QStringLiteral("Liste speichern unter"));
        const TEntryTypeSet *typeSet = FEntries->EntityTypeSet();
        if (typeSet)
            FSaveDialog->selectFile(typeSet->DataSetName(quAll));
    }
    TViewToStrings::SaveListAs(*FListView, *FSaveDialog);
}

void TListViewAdapter::SetRowCount(int count)
{
    // A reset makes the view drop its selection and current cell as well, unlike inserting or
    // deleting single rows.
    beginResetModel();
    FRowCount = count;
    endResetModel();
}

void TListViewAdapter::ShowEntry(TEntry *entry, TGridPoint cell)
{
    if (!entry || cell.Row < 0 || cell.Row >= FRowCount)
        return;
    const QModelIndex index = this->index(cell.Row, cell.Col);
    emit dataChanged(index, index);
}

void TListViewAdapter::ShowRow(int row)
{
    // Without columns the last index would be column -1.
    if (row >= 0 && row < FRowCount && !FCaptions.isEmpty())
        emit dataChanged(index(row, 0), index(row, int(FCaptions.size()) - 1));
}

QString TListViewAdapter::CellText(TEntry *entry, int column) const
{
    const QString text = entry->DisplayValue();
    if (entry->EntryType()->EditType() != etPath)
        return text;
    // A long path keeps its file name and loses the middle of its folders; the view's margins cost
    // about two character widths.
    const QFontMetrics metrics(FListView->font());
    // With a section of 200 pixels and an average character of 7, the text may take 186.
    const int width = FListView->header()->sectionSize(column) - 2 * metrics.averageCharWidth();
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    const qsizetype slash = text.lastIndexOf(u'/');
    // Without a folder the text is shortened as a whole.
    if (slash < 0)
        return metrics.elidedText(text, Qt::ElideMiddle, std::max(width, 0));
    // The slash stays with the file name: "/home/data/list.txt" becomes "/home/data" and
    // "/list.txt".
    const QString fileName = text.mid(slash);
    // Of 186 pixels a file name of 80 leaves 106 to the folders. A longer name makes this
    // negative, which counts as 0 below, and the name itself is not shortened.
    const int folderWidth = width - metrics.horizontalAdvance(fileName);
    const QString folders = metrics.elidedText(text.left(slash), Qt::ElideMiddle, std::max(folderWidth, 0));
    // When nothing of the folders fits, an ellipsis still shows that there were some.
    return (folders.isEmpty() ? QString(QChar(0x2026)) : folders) + fileName;
}

// Row -1 stands for the current row. True means that the entry accepts editing, not that an editor
// is open: a click edit is already finished by then, and OpenEditor may find no editor for the
// type.
bool TListViewAdapter::BeginEdit(TGridPoint cell, bool byClick)
{
    if (cell.Row < 0 && FListView->currentIndex().isValid())
        cell.Row = FListView->currentIndex().row();
    if (!ValidPoint(cell))
        return false;
    // Set before the editor opens, because flags, setEditorData and CommitClick all take the cell
    // from here.
    FEditIndex = cell;
    TEntry *entry = EntryAt(cell);
    if (!entry->CanEdit())
        return false;
    // Only a mouse click can change a value directly. Edits started otherwise, or clicks that the
    // click edit declines, open the editor.
    if (byClick && ClickEdit(entry, cell))
        CommitClick(entry);
    else
        OpenEditor(entry, cell);
    return true;
}

bool TListViewAdapter::ClickEdit(TEntry *entry, TGridPoint cell)
{
    TClickEdit *edit = FClickEditList->GetEditor(entry->EntryType()->PaintType());
    return edit && edit->Click(entry, CellRect(cell), FirstValueColumn() > 0, FClickPoint);
}

QRect TListViewAdapter::CellRect(TGridPoint cell) const
{
    // The same rectangle serves PaintCell and ClickEdit, so a click is measured against the place
    // where the cell was drawn.
    QRect rect = FListView->visualRect(index(cell.Row, cell.Col));
    // The first column reaches to the row's left edge, whatever the view indents.
    if (cell.Col == 0)
        rect.setLeft(FListView->header()->sectionViewportPosition(0));
    return rect;
}

// False leaves the cell to the delegate's normal painting.
bool TListViewAdapter::PaintCell(QPainter &painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index)
{
    const TGridPoint cell{index.row(), index.column()};
    // The first column of a list with more columns holds the captions, or the records' names.
    if (!ValidPoint(cell) || (cell.Col == 0 && FCaptions.size() > 1))
        return false;
    TEntry *entry = EntryAt(cell);
    ListPainter::TPainter *cellPainter = FPainterList->GetPainter(entry->EntryType()->PaintType());
    // A null value has nothing to draw as an icon, so it is painted like text.
    if (!cellPainter || VarIsNull(entry->Value()))
        return false;
    // The view uses this painter for the following cells too, so font and pen must not leak into
    // them.
    painter.save();
    painter.fillRect(option.rect, PaintBackground(cell, option));
    painter.setFont(option.font);
    painter.setPen(entry->Color().isValid() ? entry->Color() : option.palette.color(QPalette::Text));
    cellPainter->Draw(entry, painter, CellRect(cell), CellText(entry, cell.Col), FirstValueColumn() > 0);
    painter.restore();
    return true;
}

bool TListViewAdapter::HasPaintedCells() const
{
    const TEntryTypeSet *typeSet = FEntries->EntityTypeSet();
    // Asks the visible types and not the loaded entries, so the row height is the same for an
    // empty list.
    return typeSet && std::ranges::any_of(typeSet->Types(), [this](const auto &type) {
               return FEntries->CanShow(type.get()) &&
                      ListPainter::TPainterList::HasPainter(type->PaintType());
           });
}

QColor TListViewAdapter::PaintBackground(TGridPoint cell, const QStyleOptionViewItem &option) const
{
    // Row colours are left out where a caption column precedes the values. If single cells are
    // selected, only the first column gets them.
    const bool rowColours =
        FirstValueColumn() == 0 &&
        (FListView->selectionBehavior() == QAbstractItemView::SelectRows || cell.Col == 0);
    // Tested before the mouse row, so a selected row keeps its colour under the mouse.
    if (rowColours && (option.state & QStyle::State_Selected))
        return SelectedBackground;
    if (rowColours && cell.Row == FMouseIndex.Row)
        return HotBackground;
    return option.palette.color(QPalette::Base);
}

QBrush TListViewAdapter::CaptionBackground(const QModelIndex &index) const
{
    // Marks the first cell of the selected row only while an editor is open and the view itself
    // lacks the focus. In other cases the empty brush leaves the normal colours.
    if (index.column() != 0 || !FInEdit || FListView->hasFocus() ||
        !FListView->selectionModel()->isSelected(index))
        return {};
    return FListView->palette().button();
}

void TListViewAdapter::OpenEditor(TEntry *entry, TGridPoint cell)
{
    FEditor = FEditorList->GetEditor(entry->EntryType());
    if (!FEditor)
        return;
    // Has to precede the edit call: flags reports the cell as editable only with this set, and Qt
    // refuses to edit it otherwise.
    FInEdit = true;
    const QModelIndex index = this->index(cell.Row, cell.Col);
    // A change of the current cell makes Qt close an open editor, so the cell becomes current
    // before its editor opens.
    FListView->setCurrentIndex(index);
    FListView->edit(index);
}

void TListViewAdapter::CommitClick(TEntry *entry)
{
    // An entry left unchanged triggers neither storing nor the agent's follow-up.
    if (!entry->Dirty())
        return;
    FEntries->EditDone(entry);
    ShowEntry(entry, FEditIndex);
    if (FEntries->Agent())
        FEntries->Agent()->AfterEdit(entry);
}

void TListViewAdapter::EndEdit()
{
    // Cleared before closing, since the lost focus may call DoneEdit again, which then returns at
    // once.
    FInEdit = false;
    if (FDelegate)
        FDelegate->Close();
    // Hiding the editor leaves the focus elsewhere; a visible view takes it back so that its keys
    // go on working.
    if (FListView && FListView->isVisible())
        FListView->setFocus();
    FAutoDown = false;
}

void TListViewAdapter::DoneEdit()
{
    if (!FInEdit)
        return;
    // If the records changed during the edit, the cell may no longer exist, and the typed value is
    // dropped.
    TEntry *entry = ValidPoint(FEditIndex) ? EntryAt(FEditIndex) : nullptr;
    if (entry && FEditor)
        entry->SetEditValue(FEditor->GetValue());
    // Has to be read before EndEdit clears it. The key is posted, not sent, so the view handles it
    // after the editor has closed and moves one row down. Its empty text makes KeyPress ignore it.
    if (FAutoDown)
        QCoreApplication::postEvent(FListView, new QKeyEvent(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier));
    // Closing comes before the commit, so EditDone and AfterEdit run with no edit open and may
    // start another.
    EndEdit();
    if (entry)
        CommitClick(entry);
}

void TListViewAdapter::NextEdit()
{
    // Otherwise DoneEdit would also post a Down key, and the selection would leave the cell that
    // is edited next.
    FAutoDown = false;
    DoneEdit();
    TGridPoint cell = FEditIndex;
    // Cells that refuse editing are skipped. In a set, {2,1} is followed by {2,2} and {2,3} until
    // the record ends; in a single record the search goes down the rows.
    while (NextPoint(cell))
        if (BeginEdit(cell))
            return;
}

void TListViewAdapter::HookSelection(bool hooked)
{
    // A second connection would report each selection twice.
    if (hooked == FSelectionHooked)
        return;
    FSelectionHooked = hooked;
    if (hooked)
        connect(FListView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &TListViewAdapter::SelectionChanged);
    else
        disconnect(FListView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                   &TListViewAdapter::SelectionChanged);
}

// The position is in viewport coordinates, as the viewport's mouse events deliver it.
TGridPoint TListViewAdapter::CellAt(QPoint pos) const
{
    const QModelIndex index = FListView->indexAt(pos);
    if (!index.isValid())
        return NoPoint;
    return {index.row(), index.column()};
}

// A drag of the rows runs its own event loop, which takes the mouse release, so no click follows it.
void TListViewAdapter::HandleClick(QPoint pos)
{
    // Button and modifiers are those of the press. Clicks with Shift, Alt or Ctrl are left to the
    // view's selection.
    if (FClickButton != Qt::LeftButton ||
        (FClickShift & (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier)))
        return;
    const TGridPoint cell = CellAt(pos);
    if (cell.Row >= 0 && cell.Col >= FirstValueColumn())
        BeginEdit(cell, true);
}

QString TListViewAdapter::HintAt(TGridPoint cell) const
{
    // A cell with an entry asks the OnHint handler first and then the entry's type. The empty area
    // gets FEmptyHint, and a cell without an entry, like the row that stands for an empty record,
    // gets the view's original tip.
    if (ValidPoint(cell)) {
        TEntry *entry = EntryAt(cell);
        QString hint;
        if (FOnHint && FOnHint(entry, hint))
            return hint;
        return entry->EntryType()->Hint();
    }
    if (cell.Row < 0 || cell.Col < 0)
        return FEmptyHint;
    return FHint;
}

void TListViewAdapter::UpdateRow(int row)
{
    // Callers pass the row of NoPoint unchecked; -1 ends here.
    if (row < 0 || row >= FRowCount)
        return;
    const QRect cell = FListView->visualRect(index(row, 0));
    FListView->viewport()->update(0, cell.top(), FListView->viewport()->width(), cell.height());
}

void TListViewAdapter::MouseMove(QPoint pos)
{
    const int oldRow = FMouseIndex.Row;
    FMouseIndex = CellAt(pos);
    // Painted cells in the row under the mouse have their own background, so the row left and the
    // row entered are both redrawn.
    if (FMouseIndex.Row != oldRow) {
        UpdateRow(oldRow);
        UpdateRow(FMouseIndex.Row);
    }
    if (FMouseIndex == FLastHint)
        return;
    FLastHint = FMouseIndex;
    // Qt would leave the old tip on the screen while the mouse already points at another cell.
    QToolTip::hideText();
    FListView->setToolTip(HintAt(FMouseIndex));
}

bool TListViewAdapter::KeyPress(const QString &text)
{
    // Only a single ASCII letter or digit starts an edit: "a" and "7" do, "ä" and an arrow key,
    // whose text is empty, do not.
    if (!FOptions.contains(aoCanKey) || FInEdit || text.size() != 1 || text[0].unicode() > 0x7f ||
        !text[0].isLetterOrNumber())
        return false;
    FEntries->Rename();
    // Rename may open no editor; the key then goes on to the view.
    if (!FInEdit)
        return false;
    // Set once the edit is open; it makes DoneEdit go on to the next row, so that a column can be
    // typed downwards.
    FAutoDown = true;
    if (QWidget *control = FDelegate->Editor()) {
        // The typed character replaces the selected old value.
        QCoreApplication::postEvent(control, new QKeyEvent(QEvent::KeyPress, 0, Qt::NoModifier, text));
    }
    return true;
}

bool TListViewAdapter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FListViewObject) {
        if (event->type() == QEvent::KeyPress)
            return KeyPress(static_cast<QKeyEvent *>(event)->text());
        return false;
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        FClickPoint = mouse->position().toPoint();
        FClickButton = mouse->button();
        FClickShift = mouse->modifiers();
        // Where single cells are selected and no caption column exists, the press itself is the
        // click. It is swallowed here, so the view never sees it.
        FPressHandled =
            FListView->selectionBehavior() != QAbstractItemView::SelectRows && FirstValueColumn() == 0;
        if (FPressHandled) {
            // The view would normally do this on the press it does not get.
            FListView->setCurrentIndex(FListView->indexAt(FClickPoint));
            HandleClick(FClickPoint);
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        const QPoint pos = static_cast<QMouseEvent *>(event)->position().toPoint();
        const QPoint moved = pos - FClickPoint;
        // The exchange clears the mark even when the click is refused, and a click handled at the
        // press is not handled again. A move by (2,2) is 2.8 pixels and still a click, one by
        // (3,1) is 3.2 and is not.
        if (!std::exchange(FPressHandled, false) && std::hypot(moved.x(), moved.y()) <= ClickDistance)
            HandleClick(pos);
        break;
    }
    case QEvent::MouseButtonDblClick: {
        const TGridPoint cell = CellAt(static_cast<QMouseEvent *>(event)->position().toPoint());
        if (FOnDblClick && ValidPoint(cell))
            FOnDblClick(EntryAt(cell));
        break;
    }
    case QEvent::MouseMove:
        MouseMove(static_cast<QMouseEvent *>(event)->position().toPoint());
        break;
    case QEvent::Leave:
        // This only requests the repaint; it is carried out after the index is cleared, so the row
        // loses its colour.
        UpdateRow(FMouseIndex.Row);
        FMouseIndex = NoPoint;
        break;
    default:
        break;
    }
    return false;
}

// --- one record ---

TListAdapterSingle::TListAdapterSingle(QTreeView *listView, TEntries *entries)
    : TListViewAdapter(listView, entries), FRecord(entries)
{
    FEmptyHint = QStringLiteral("Keine Eigenschaften vorhanden");
    // The column count goes from 0 to 2, which the view has to learn before the sections can be
    // sized.
    beginResetModel();
    FCaptions = {QStringLiteral("Eigenschaft"), QStringLiteral("Wert")};
    endResetModel();
    listView->header()->resizeSection(0, 250);
    listView->header()->resizeSection(1, 500);
}

TListAdapterSingle::~TListAdapterSingle()
{
    // SelectionChanged is implemented in this class, so the signal is cut before the base
    // destructor runs.
    HookSelection(false);
}

void TListAdapterSingle::SetOnSwitch(const TOnSwitch &value)
{
    // The selection is watched only while a handler is set; an empty handler ends it.
    HookSelection(bool(value));
    TListViewAdapter::SetOnSwitch(value);
}

// Number of leading entries without a row: 1 if the first is a position entry with an index below
// 1, otherwise 0. Rows and entries differ by this much, so with 1 hidden, row 0 shows entry 1.
int TListAdapterSingle::Hidden() const
{
    const TEntryList &list = FRecord->Items();
    if (list.Count() == 0)
        return 0;
    TEntryType *first = list.Items(0)->EntryType();
    return first->EditType() == etPosition && first->EntryIndex() < 1 ? 1 : 0;
}

void TListAdapterSingle::LoadView(TEntryList *entryList)
{
    Clear();
    // An empty record gets one row with a notice. ValidPoint refuses that row, so it can be
    // neither edited nor reported.
    FNoneRow = entryList->Count() == 0;
    SetRowCount(FNoneRow ? 1 : entryList->Count() - Hidden());
}

QVariant TListAdapterSingle::data(const QModelIndex &index, int role) const
{
    if (role == Qt::DisplayRole && FNoneRow)
        return index.column() == 1 ? QStringLiteral("Keine vorhanden") : QString();
    if (role == Qt::DisplayRole && index.column() == 0 && ValidPoint({index.row(), 0}))
        return EntryAt({index.row(), 0})->EntryType()->Caption();
    return TListViewAdapter::data(index, role);
}

bool TListAdapterSingle::ValidPoint(TGridPoint point) const
{
    // The hidden entry counts here: of 5 entries with 1 hidden, rows 0 to 3 are valid.
    return !FNoneRow && point.Row >= 0 && point.Col >= 0 && point.Col < 2 &&
           point.Row + Hidden() < FRecord->Items().Count();
}

bool TListAdapterSingle::NextPoint(TGridPoint &point) const
{
    ++point.Row;
    return ValidPoint(point);
}

TEntry *TListAdapterSingle::EntryAt(TGridPoint point) const
{
    // The column plays no part, as caption and value of a row come from the same entry.
    return FRecord->Items().Items(point.Row + Hidden());
}

int TListAdapterSingle::RowOf(TEntry *entry) const
{
    const TEntryList &list = FRecord->Items();
    for (int i = Hidden(); i < list.Count(); ++i)
        if (list.Items(i) == entry)
            return i - Hidden();
    // Also the answer for the hidden entry, which Refresh then skips.
    return -1;
}

void TListAdapterSingle::StartEdit(TEntryType *entryType)
{
    const TEntryList &list = FRecord->Items();
    for (int i = Hidden(); i < list.Count(); ++i)
        if (list.Items(i)->EntryType() == entryType) {
            // Column 1 holds the value. Only the first entry of the type is tried, and without one
            // nothing happens.
            BeginEdit({i - Hidden(), 1});
            return;
        }
}

void TListAdapterSingle::SelectItem(int entity, int dataID)
{
    // There are no records to choose from in this view, so the wanted record is read instead,
    // provided it is of the collection's own entity.
    if (Collection()->DataSet() && entity == Collection()->Entity())
        Collection()->Read(Collection()->DataSet(), dataID);
}

void TListAdapterSingle::Refresh(TEntry *entry)
{
    const int row = RowOf(entry);
    if (row >= 0)
        ShowEntry(entry, {row, 1});
}

void TListAdapterSingle::SelectionChanged()
{
    const QModelIndex current = ListView()->currentIndex();
    // Removing the selection also raises the signal while the current cell stays valid; without
    // the last test this would count as a switch.
    if (!FOnSwitch || !current.isValid() || !ListView()->selectionModel()->isSelected(current))
        return;
    if (ValidPoint({current.row(), 0}))
        FOnSwitch(EntryAt({current.row(), 0}));
}

// --- many records ---

TListAdapterSet::TListAdapterSet(QTreeView *listView, TEntrySet *entries, TImageList *images)
    : TListViewAdapter(listView, entries, images), FSet(entries)
{
    FEmptyHint = QStringLiteral("Keine Einträge vorhanden");
}

TListAdapterSet::~TListAdapterSet()
{
    HookSelection(false);
}

void TListAdapterSet::SetOnSelected(const TOnSelected &value)
{
    HookSelection(bool(value));
    TListViewAdapter::SetOnSelected(value);
}

void TListAdapterSet::LoadColumns(TEntryTypeSet *typeSet)
{
    // Thrown before BeginUpdate, so the update count needs no repair.
    if (!typeSet || typeSet->Count() == 0)
        throw EMvcError(QStringLiteral("Die Liste hat keine Spalten: keine Eintragstypen"));
    BeginUpdate();
    try {
        QHeaderView *header = ListView()->header();
        int column = 0;
        for (const auto &type : typeSet->Types()) {
            if (!Collection()->CanShow(type.get()))
                continue;
            if (column < FCaptions.size()) {
                FCaptions[column] = type->Caption();
                emit headerDataChanged(Qt::Horizontal, column, column);
                // Existing columns are only widened: with a wanted width of 80, a section of 60
                // grows and one the user drew to 120 stays.
                if (header->sectionSize(column) < type->ColWidth())
                    header->resizeSection(column, type->ColWidth());
            } else {
                beginInsertColumns(QModelIndex(), column, column);
                FCaptions << type->Caption();
                endInsertColumns();
                // The section exists only after the insertion ended. A type without a width gets
                // 50 pixels.
                header->resizeSection(column, type->ColWidth() < 1 ? 50 : type->ColWidth());
            }
            ++column;
        }
        // Columns left from an earlier, longer type set go: with 6 captions and 4 shown types,
        // columns 4 and 5 are removed.
        if (column < FCaptions.size()) {
            beginRemoveColumns(QModelIndex(), column, int(FCaptions.size()) - 1);
            FCaptions.resize(column);
            endRemoveColumns();
        }
    } catch (...) {
        // Without this the view would stay frozen after an exception.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TListAdapterSet::LoadView(TEntryList *entryList)
{
    // A record that already has a row is redrawn. Otherwise rows are added until its own exists:
    // with 3 rows and index 5, rows 3, 4 and 5 appear.
    const int row = entryList->Index();
    if (row < rowCount())
        ShowRow(row);
    else
        while (rowCount() <= row)
            Append();
}

void TListAdapterSet::LoadView(TEntryListSet *entrySet)
{
    Clear();
    SetRowCount(entrySet->Count());
}

void TListAdapterSet::Reload(TEntryList *entryList)
{
    if (entryList)
        ShowRow(entryList->Index());
}

bool TListAdapterSet::ValidPoint(TGridPoint point) const
{
    const TEntryListSet &records = FSet->Items();
    // Checked against both the records and the rows, as a record may exist before its row does.
    // Each record is asked for its own number of entries.
    return point.Row >= 0 && point.Row < records.Count() && point.Row < rowCount() && point.Col >= 0 &&
           point.Col < records.Items(point.Row)->Count();
}

bool TListAdapterSet::NextPoint(TGridPoint &point) const
{
    // Goes to the right only, so NextEdit ends with the record's last entry and does not enter the
    // next row.
    ++point.Col;
    return ValidPoint(point);
}

TEntry *TListAdapterSet::EntryAt(TGridPoint point) const
{
    return FSet->Items().Items(point.Row)->Items(point.Col);
}

void TListAdapterSet::StartEdit(TEntryType *entryType)
{
    // Row -1 lets BeginEdit take the current row; without one, no edit starts.
    BeginEdit({-1, entryType->EntryIndex()});
}

void TListAdapterSet::SelectItem(int entity, int dataID)
{
    if (!Collection()->DataSet() || entity != Collection()->Entity())
        return;
    const int row = FSet->Items().IndexByID(dataID);
    // A row that is already current is left alone, so its selection is not reported again.
    if (row < 0 || row >= rowCount() || ListView()->currentIndex().row() == row)
        return;
    // This raises SelectionChanged with no row selected, which reports nothing; the report follows
    // when the new row is selected.
    ListView()->clearSelection();
    ListView()->setCurrentIndex(index(row, 0));
}

void TListAdapterSet::Refresh(TEntry *entry)
{
    ShowEntry(entry, {entry->EntryList()->Index(), entry->EntryType()->EntryIndex()});
}

void TListAdapterSet::SelectionChanged()
{
    const QModelIndexList rows = ListView()->selectionModel()->selectedRows();
    // Only a single, fully selected row is reported; several rows, or none, leave the handler
    // uncalled.
    if (!FOnSelected || rows.size() != 1 || !ValidPoint({rows.first().row(), 0}))
        return;
    FOnSelected(Collection()->Entity(), FSet->Items().Items(rows.first().row())->DataID());
}
