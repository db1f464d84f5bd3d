/*
 * Joins a data set, its model, a sorting proxy and the columns into one grid. SetDataSet rebuilds
 * model and columns together, and every sort ends in ApplySort, which keeps the proxy's order, the
 * sort column and its direction in step. View rows are positions after sorting, so RecordOfRow
 * translates them before the data set's cursor is moved. Mouse events reach the hover and sort
 * logic by two ways, the event filter for the titles and viewportEvent for the cells. FSizeLock
 * keeps width changes made by the grid itself from starting another sizing pass.
 */
#include "dbwindows/DBGridsX.h"

#include "dbaccess/Db.DataSet.h"
#include "dbwindows/DBGridsX.AutoSize.h"
#include "dbwindows/DBGridsX.Delegate.h"
#include "dbwindows/DBGridsX.Model.h"
#include "dbwindows/DBGridsX.Sort.h"
#include "dbwindows/DBGridsX.Titles.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolTip>

namespace {

// The text colour on a background: light text on dark colours, window text on light ones.
QColor FontColorFor(const QColor &back, const QPalette &palette)
{
    // Weighted brightness from 0 to 255: pure blue gives about 29 and takes the light text, pure
    // yellow about 226 and takes the window text.
    const double grey = 0.299 * back.red() + 0.587 * back.green() + 0.114 * back.blue();
    return grey <= 160 ? palette.color(QPalette::HighlightedText) : palette.color(QPalette::WindowText);
}

bool CannotSort(TFieldType type)
{
    return type == ftBlob || type == ftMemo || type == ftWideMemo || type == ftGraphic || type == ftFmtMemo;
}

} // namespace

TCustomDBGridX::TCustomDBGridX(QWidget *parent)
    : QTableView(parent), FProxy(new TIndexSortProxy(this)), FColumnMenu(new QMenu(this))
{
    FColumnMenu->setObjectName(QStringLiteral("ColumnMenu"));
    setHorizontalHeader(new TDBGridTitles(*this));
    setItemDelegate(new TDBGridDelegate(*this));
    verticalHeader()->hide();
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Setting the model creates the selection model connected below. Later data sets only change
    // the proxy's source, so that connection lasts.
    setModel(FProxy);
    setMouseTracking(true);
    horizontalHeader()->setMouseTracking(true);
    // Mouse events of the titles go to the header's viewport, not to the header, so that is what
    // must be watched.
    horizontalHeader()->viewport()->installEventFilter(this);
    horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    // A title click sorts; it selects no column.
    disconnect(horizontalHeader(), &QHeaderView::sectionPressed, this, nullptr);
    disconnect(horizontalHeader(), &QHeaderView::sectionEntered, this, nullptr);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int logical) {
        if (logical < 0 || logical >= FColumns.Count())
            return;
        TColumn *column = FColumns.Items(logical);
        if (OptionsX.contains(dgxSortClick) && FCanSort)
            SortByTitle(*column);
        emit TitleClick(column);
    });
    // Moving a title withdraws the permission its press gave, so a click reported after it does
    // not sort.
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this, [this] { FCanSort = false; });
    connect(horizontalHeader(), &QHeaderView::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (OptionsX.contains(dgxHideColumns))
            ShowColumnMenu(horizontalHeader()->mapToGlobal(pos));
    });
    // The current row is the data set's current record.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (FDataSet && current.isValid())
                    FDataSet->MoveTo(RecordOfRow(current.row()));
            });
    const QColor highlight = palette().color(QPalette::Highlight);
    SetSelectedColor(highlight);
    SetInactiveColor(highlight);
}

TCustomDBGridX::~TCustomDBGridX() = default;

void TCustomDBGridX::SetDataSet(TADODataSet *dataSet)
{
    // FSort points into the columns destroyed below, so it must be cleared before anything can ask
    // for a marker.
    FSort = nullptr;
    FDesc = false;
    FHover = {-1, -1};
    TDataSetModel *old = FModel;
    FDataSet = dataSet;
    FModel = new TDataSetModel(dataSet, this);
    FProxy->setSourceModel(FModel);
    // Without keys the proxy goes back to the data set's order and does not fetch all records.
    FProxy->SetIndexFieldNames(QString());
    // The old model may go only now that the proxy has its new source.
    delete old;
    FColumns.FItems.clear();
    for (int i = 0; i < FModel->columnCount(); ++i)
        FColumns.FItems.push_back(
            std::make_unique<TColumn>(*this, i, dataSet->Fields()[std::size_t(i)].Name));
    if (FModel->columnCount() > 0)
        resizeColumnsToContents();
    // A title keeps room for the sort marker beside its caption.
    for (TColumn *column : FColumns) {
        const int room = horizontalHeader()->fontMetrics().horizontalAdvance(column->Title) + 32;
        if (column->Width() < room)
            column->SetWidth(room);
    }
    // From the first data set on, resizing the grid sizes the columns too.
    FEnabledAuto = true;
    AutoSizeColumns();
}

TColumn *TCustomDBGridX::GetColumn(const QString &fieldName) const
{
    if (fieldName.isEmpty())
        return nullptr;
    for (TColumn *column : FColumns) {
        if (column->FieldName() == fieldName)
            return column;
    }
    return nullptr;
}

int TCustomDBGridX::RecordOfRow(int row) const
{
    if (row < 0 || row >= FProxy->rowCount())
        return -1;
    // After a descending sort of three records already in ascending order, row 0 gives record 2.
    return FProxy->mapToSource(FProxy->index(row, 0)).row();
}

QString TCustomDBGridX::IndexFieldNames() const
{
    return FProxy->IndexFieldNames();
}

TCustomDBGridX::TSortMarker TCustomDBGridX::SortMarker(int logicalColumn) const
{
    // FSort may be set while title sorting is switched off or the titles are hidden; no marker is
    // shown then.
    if (!FSort || FSort->Index() != logicalColumn || !OptionsX.contains(dgxSortClick) ||
        horizontalHeader()->isHidden())
        return smNone;
    return FDesc ? smDown : smUp;
}

QString TCustomDBGridX::SortKey(const TColumn *column) const
{
    if (!column || !FDataSet)
        return {};
    // The column's index is used as field index, so the data set must still have the fields the
    // columns were built from.
    const TDataField &field = FDataSet->Fields()[std::size_t(column->Index())];
    return CannotSort(field.DataType) || field.Calculated ? QString() : field.Name;
}

void TCustomDBGridX::ApplySort(TColumn *column, bool desc, const QString &key)
{
    // An empty key is valid here and means the data set's own order, even if column is set and
    // gets the marker.
    FProxy->SetIndexFieldNames(key);
    FSort = column;
    FDesc = desc;
    horizontalHeader()->viewport()->update();
}

void TCustomDBGridX::Sort(TColumn *column, bool desc)
{
    if (column == FSort && desc == FDesc)
        return;
    QString key = SortKey(column);
    // The default-sort field and the default order are both the default index.
    if (key.isEmpty() || key == DefaultSort)
        key = DefaultIndex.isEmpty() && !key.isEmpty() ? key : DefaultIndex;
    // An empty key gets no direction, as " DESC" alone would be read as a field name.
    if (desc && !key.isEmpty())
        key += QStringLiteral(" DESC");
    ApplySort(column, desc, key);
}

void TCustomDBGridX::SortByTitle(TColumn &column)
{
    const QString key = SortKey(&column);
    if (key.isEmpty())
        return;
    const QString defaultIndex = DefaultIndex.isEmpty() ? DefaultSort : DefaultIndex;
    // Clicks on any other column go ascending, then descending, then to the default order with
    // dgxDefaultOrder or else ascending again. If DefaultSort names no column, the default order
    // shows no marker.
    if (key != DefaultSort) {
        if (FSort != &column)
            ApplySort(&column, false, key);
        else if (!FDesc)
            ApplySort(&column, true, key + QStringLiteral(" DESC"));
        else if (OptionsX.contains(dgxDefaultOrder))
            ApplySort(GetColumn(DefaultSort), false, DefaultIndex);
        else
            ApplySort(&column, false, key);
        return;
    }
    // With no sort column the records count as being in default order already, so the first click
    // on the default column goes straight to descending. With DefaultSort "Id" and no
    // DefaultIndex, the clicks give "Id DESC", then the data set's own order.
    if ((FSort == &column && !FDesc) || !FSort)
        ApplySort(&column, true, defaultIndex + QStringLiteral(" DESC"));
    else
        ApplySort(&column, false, DefaultIndex);
}

void TCustomDBGridX::AutoSizeColumns()
{
    // Widths set further down can lead back here; the lock ends such a nested call at once.
    if (!FEnabledAuto || FSizeLock || FColumns.Count() == 0)
        return;
    // The columns leave room for the vertical scroll bar, so that showing it never needs a horizontal one.
    const int offset = 2 * frameWidth() + (verticalHeader()->isVisible() ? verticalHeader()->width() : 0) +
                       style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
    std::vector<TAutoSizeColumn> sizes;
    int used = 0;
    for (TColumn *column : FColumns) {
        const bool visible = column->Visible();
        // Hidden columns are passed on as well, though they use no width, so that positions in
        // sizes match the column indexes.
        sizes.push_back({column->Width(), visible, column->AutoSize, column->AutoMin, column->AutoMax,
                         column->AutoSlow, column->FHoldAuto, column->FDelta});
        if (visible)
            used += column->Width();
    }
    // At a width of 400 with an offset of 20, columns of 300 leave 80 to hand out, and columns of
    // 420 give -40 to take back.
    const int free = width() - used - offset;
    if (free == 0)
        return;
    // Works on the copies in sizes; the loop below carries the new widths and deltas over to the
    // columns.
    DistributeWidth(sizes, free);
    FSizeLock = true;
    for (TColumn *column : FColumns) {
        const TAutoSizeColumn &size = sizes[std::size_t(column->Index())];
        column->FDelta = size.Delta;
        if (size.Width != column->Width())
            column->SetWidth(size.Width);
    }
    FSizeLock = false;
}

void TCustomDBGridX::ChangeColumnVisibility(TColumn &column, bool visible)
{
    // The lock holds back sizing while the section changes, so that one pass runs afterwards with
    // the final visibility.
    FSizeLock = true;
    horizontalHeader()->setSectionHidden(column.Index(), !visible);
    FSizeLock = false;
    AutoSizeColumns();
}

void TCustomDBGridX::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    AutoSizeColumns();
}

void TCustomDBGridX::SetSelectedColor(const QColor &color)
{
    FSelectedColor = color;
    // The text colour is worked out once, from the palette as it is now.
    FSelFontColor = FontColorFor(color, palette());
    viewport()->update();
}

void TCustomDBGridX::SetInactiveColor(const QColor &color)
{
    FInactiveColor = color;
    FInactFontColor = FontColorFor(color, palette());
    viewport()->update();
}

bool TCustomDBGridX::AllColumnsHidden() const
{
    // A grid without columns counts as all hidden.
    for (TColumn *column : FColumns) {
        if (column->Visible())
            return false;
    }
    return true;
}

void TCustomDBGridX::ShowColumnMenu(const QPoint &globalPos)
{
    // The actions hold plain column pointers, so those of the previous showing are dropped before
    // new ones are made.
    FColumnMenu->clear();
    for (TColumn *column : FColumns) {
        QAction *action = FColumnMenu->addAction(column->Title);
        action->setCheckable(true);
        action->setChecked(column->Visible());
        connect(action, &QAction::triggered, this, [column](bool checked) { column->SetVisible(checked); });
    }
    FColumnMenu->popup(globalPos);
}

void TCustomDBGridX::contextMenuEvent(QContextMenuEvent *event)
{
    const bool columnMenu = OptionsX.contains(dgxHideColumns);
    // With every column hidden, the column menu takes precedence over the grid's own, or there
    // would be no way here to bring a column back.
    if (FPopupMenu && !(columnMenu && AllColumnsHidden()))
        FPopupMenu->popup(event->globalPos());
    else if (columnMenu)
        ShowColumnMenu(event->globalPos());
    else
        return QTableView::contextMenuEvent(event);
    event->accept();
}

void TCustomDBGridX::SetGridHint(const QString &hint)
{
    FOrigHint = hint;
    setToolTip(hint);
}

bool TCustomDBGridX::CanEditCell(const QModelIndex &index) const
{
    // The index flags already exclude read-only data sets and calculated fields; the grid's and
    // the column's own ReadOnly come on top.
    if (ReadOnly || !index.isValid() || !(index.flags() & Qt::ItemIsEditable))
        return false;
    return index.column() >= FColumns.Count() || !FColumns.Items(index.column())->ReadOnly;
}

void TCustomDBGridX::ToggleBoolean(const QModelIndex &index)
{
    // Null reads as false, so the first toggle of a Null cell stores true.
    const QVariant value = index.data(Qt::EditRole);
    model()->setData(index, !value.toBool(), Qt::EditRole);
    viewport()->update();
}

void TCustomDBGridX::TitlePressed(QMouseEvent *event)
{
    // Sorting needs a plain click: Shift and Ctrl are for selecting.
    FCanSort = !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier));
}

void TCustomDBGridX::MouseHover(int row, int column)
{
    // Compares with the previous column, so FHover may be updated only after this.
    if (OptionsX.contains(dgxTitleToHint) && column != FHover.x()) {
        QToolTip::hideText();
        setToolTip(column >= 0 && column < FColumns.Count() ? FColumns.Items(column)->Title : FOrigHint);
        horizontalHeader()->setToolTip(toolTip());
    }
    FHover = {column, row};
    if (!OnMouseHover)
        return;
    if (row < 0 || !FDataSet) {
        OnMouseHover(row, column);
        return;
    }
    // The cursor is lent to the handler: whatever record it leaves current, the earlier one is
    // restored.
    const int current = FDataSet->RecNo();
    FDataSet->MoveTo(row);
    OnMouseHover(row, column);
    FDataSet->MoveTo(current);
}

void TCustomDBGridX::UpdateHover(QObject *watched, const QPoint &pos)
{
    if (!OnMouseHover && !OptionsX.contains(dgxTitleToHint))
        return;
    // While a button or modifier key is held or a cell is being edited, the cursor must not be
    // moved for a hover; FHover stays as it was until the next plain move.
    if (QApplication::mouseButtons() != Qt::NoButton || QApplication::keyboardModifiers() != Qt::NoModifier ||
        state() == EditingState)
        return;
    int row = -1;
    int column = -1;
    if (watched == horizontalHeader()->viewport()) {
        column = horizontalHeader()->logicalIndexAt(pos);
    } else {
        column = columnAt(pos.x());
        // Below the last row rowAt gives -1, which RecordOfRow passes on as -1, the same value the
        // titles use.
        row = RecordOfRow(rowAt(pos.y()));
    }
    // FHover holds the column as x and the record, not the view row, as y.
    if (QPoint(column, row) != FHover)
        MouseHover(row, column);
}

bool TCustomDBGridX::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == horizontalHeader()->viewport()) {
        // The filter runs before the header handles the press, so FCanSort is up to date when the
        // click is reported. The event is passed on, not consumed.
        if (event->type() == QEvent::MouseButtonPress)
            TitlePressed(static_cast<QMouseEvent *>(event));
        else if (event->type() == QEvent::MouseMove)
            UpdateHover(watched, static_cast<QMouseEvent *>(event)->position().toPoint());
    }
    return QTableView::eventFilter(watched, event);
}

bool TCustomDBGridX::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::MouseMove)
        UpdateHover(viewport(), static_cast<QMouseEvent *>(event)->position().toPoint());
    return QTableView::viewportEvent(event);
}
