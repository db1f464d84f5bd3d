/*
 * Shows a window in which SQL text is run or a table is picked, with the resulting data set in a
 * grid. Choices and the execute button go to the engine given to SetConsole and do nothing without
 * one. The engine answers by filling the lists, the text and the grid through the form's methods.
 * Run wraps these calls and turns exceptions into messages. Clicks on binary cells and the
 * navigation arrows are handled by the form itself, from the grid's data set and model.
 */
#include "dbwindows/Data.ConsoleForm.h"

#include "dbaccess/Db.DataSet.h"
#include "dbwindows/DBGridsX.h"
#include "dbwindows/Data.Parameter.h"
#include "ui/controls/HexDump.Form.Vcl.h"
#include "ui/controls/HexDump.h"
#include "uicore/dialogs/Dialogs.Dialogs.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>

namespace {

// Decides which cells can fill the hex window. A click on a field of another type has no effect
// there.
bool IsBlob(TFieldType type)
{
    return type == ftBlob || type == ftBytes || type == ftVarBytes || type == ftGraphic ||
           type == ftTypedBinary;
}

} // namespace

TFormConsole::TFormConsole(QWidget *parent)
    : QWidget(parent, Qt::Window), FDBGrid(new TDBGridX), FSqlText(new QPlainTextEdit),
      FSplitter(new QSplitter(Qt::Vertical, this)),
      FButtonExecute(new QPushButton(QStringLiteral("Ausführen"))), FRecords(new QSpinBox),
      FSourceSelect(new QComboBox), FTableSelect(new QComboBox), FPopupMenu(new QMenu(this)),
      FMenuExport(FPopupMenu->addAction(QStringLiteral("Tabelle exportieren")))
{
    setObjectName(QStringLiteral("Console"));
    setWindowTitle(QStringLiteral("Datenbank Konsole"));
    setAttribute(Qt::WA_DeleteOnClose);
    FDBGrid->setObjectName(QStringLiteral("DBGrid"));
    FDBGrid->SetGridHint(QStringLiteral("Datensätze"));
    FDBGrid->SetPopupMenu(FPopupMenu);
    FDBGrid->OptionsX = {dgxSortClick, dgxDefaultOrder, dgxTitleToHint, dgxHideColumns};
    FDBGrid->SetSelectedColor(Qt::blue);
    FSqlText->setObjectName(QStringLiteral("SqlText"));
    FSqlText->setToolTip(QStringLiteral("SQL-Kommando"));
    FButtonExecute->setObjectName(QStringLiteral("ButtonExecute"));
    FButtonExecute->setToolTip(QStringLiteral("SQL-Kommando ausführen, Datenmenge öffnen"));
    FRecords->setObjectName(QStringLiteral("Records"));
    FRecords->setToolTip(QStringLiteral("Anzahl der Datensätze"));
    FRecords->setReadOnly(true);
    FRecords->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // A spin box stops at 99 by default and would cut larger record counts down to that.
    FRecords->setRange(0, std::numeric_limits<int>::max());
    FRecords->setAlignment(Qt::AlignRight);
    FSourceSelect->setObjectName(QStringLiteral("SourceSelect"));
    FSourceSelect->setToolTip(QStringLiteral("Datenquelle"));
    FTableSelect->setObjectName(QStringLiteral("TableSelect"));
    FTableSelect->setToolTip(QStringLiteral("Datenmenge"));
    FTableSelect->setMinimumContentsLength(24);
    FMenuExport->setObjectName(QStringLiteral("MenuExport"));
    // ShowDataSet enables the export once a data set with records is shown.
    FMenuExport->setEnabled(false);

    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("Panel"));
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(4, 2, 4, 2);
    row->addWidget(FButtonExecute);
    row->addWidget(new QLabel(QStringLiteral("Datensätze")));
    row->addWidget(FRecords);
    row->addWidget(FSourceSelect);
    row->addWidget(FTableSelect, 1);
    auto *navigator = new QWidget;
    navigator->setObjectName(QStringLiteral("DBNavigator"));
    navigator->setToolTip(QStringLiteral("Navigation"));
    auto *navigation = new QHBoxLayout(navigator);
    navigation->setContentsMargins(0, 0, 0, 0);
    navigation->setSpacing(0);
    // The numbers are the codes Navigate expects: -2 for the first record, -1 and 1 for a single
    // step back or forward, 2 for the last.
    for (const auto &[arrow, step] : {std::pair{Qt::UpArrow, -2}, std::pair{Qt::LeftArrow, -1},
                                      std::pair{Qt::RightArrow, 1}, std::pair{Qt::DownArrow, 2}}) {
        auto *button = new QToolButton;
        button->setArrowType(arrow);
        connect(button, &QToolButton::clicked, this, [this, step = step] { Navigate(step); });
        navigation->addWidget(button);
    }
    row->addWidget(navigator);

    FSplitter->setObjectName(QStringLiteral("Splitter"));
    // The grid, the text field and the controls of the panel were created without a parent.
    // Splitter and layouts give them one, and Qt then deletes them along with the window.
    FSplitter->addWidget(FDBGrid);
    FSplitter->addWidget(FSqlText);
    FSplitter->setStretchFactor(0, 3);
    FSplitter->setStretchFactor(1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FSplitter, 1);
    layout->addWidget(panel);
    resize(760, 520);

    // Only the user's choices select: filling the lists from the engine must not.
    connect(FSourceSelect, &QComboBox::activated, this, [this](int index) {
        if (FConsole)
            Run([this, index] { FConsole->SelectSource(index); });
    });
    connect(FTableSelect, &QComboBox::activated, this, [this](int index) {
        if (FConsole)
            Run([this, index] { FConsole->SelectTable(index); });
    });
    connect(FButtonExecute, &QPushButton::clicked, this, [this] {
        if (FConsole)
            Run([this] { FConsole->OpenSQL(); });
    });
    connect(FDBGrid, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &index) { ShowBlob(index, true); });
    connect(FDBGrid, &QAbstractItemView::clicked, this,
            [this](const QModelIndex &index) { ShowBlob(index, false); });
}

TFormConsole::~TFormConsole()
{
    // The engine goes before the grid that shows its data sets.
    FDBGrid->SetDataSet(nullptr);
    // Done here while the child widgets still exist, since Qt deletes them later, in the base
    // destructor.
    FConsole.reset();
}

void TFormConsole::SetConsole(std::unique_ptr<TSchemaConsole> console)
{
    FConsole = std::move(console);
}

template <class F>
void TFormConsole::Run(F action)
{
    // The actions run inside Qt signal handlers, which an exception must not leave. It is caught
    // here and shown, and the window stays open.
    try {
        action();
    } catch (const std::exception &error) {
        TMessageDialog::Error(error);
    }
}

void TFormConsole::SetSourceItems(const QStringList &items)
{
    FSourceSelect->clear();
    FSourceSelect->addItems(items);
    // Filling an empty box selects its first entry by itself. Resetting to -1 avoids showing a
    // choice nobody has made.
    FSourceSelect->setCurrentIndex(-1);
}

void TFormConsole::SetTableItems(const QStringList &items)
{
    FTableSelect->clear();
    FTableSelect->addItems(items);
    // Undoes the automatic selection of the first entry, as for the sources.
    FTableSelect->setCurrentIndex(-1);
}

void TFormConsole::SetTableIndex(int index)
{
    // An index past the end clears the selection: with three entries 2 selects the last one, while
    // 3 becomes -1.
    FTableSelect->setCurrentIndex(index < FTableSelect->count() ? index : -1);
}

int TFormConsole::GetTableIndex()
{
    return FTableSelect->currentIndex();
}

void TFormConsole::SetSourceIndex(int index)
{
    FSourceSelect->setCurrentIndex(index < FSourceSelect->count() ? index : -1);
}

int TFormConsole::GetSourceIndex()
{
    return FSourceSelect->currentIndex();
}

void TFormConsole::SetSqlText(const QString &text)
{
    FSqlText->setPlainText(text);
}

QString TFormConsole::GetSqlText()
{
    return FSqlText->toPlainText();
}

void TFormConsole::ShowDataSet(TADODataSet *dataSet)
{
    // Called without a column while the old data set is still attached, so that the order chosen
    // for it is not carried over to the new one.
    FDBGrid->Sort(nullptr, false);
    FDBGrid->SetDataSet(dataSet);
    // Limits wide columns so that one long text does not fill the grid. Narrower columns keep
    // their width.
    for (TColumn *column : FDBGrid->Columns()) {
        if (column->Width() > MaxColumnWidth)
            column->SetWidth(MaxColumnWidth);
    }
    // A null or inactive data set counts as 0 records, which also disables the export.
    const int count = dataSet && dataSet->GetActive() ? dataSet->GetRecordCount() : 0;
    FRecords->setValue(count);
    FMenuExport->setEnabled(count > 0);
}

bool TFormConsole::EditParameters(TADODataSet &dataSet, TSchemaView &view)
{
    return TFormParameter::Edit(dataSet, view, this);
}

bool TFormConsole::BlobBytes(const QModelIndex &index, QByteArray &bytes) const
{
    TADODataSet *dataSet = FDBGrid->DataSet();
    if (!dataSet || !index.isValid() || index.column() >= FDBGrid->Columns().Count())
        return false;
    // The field is looked up by the column's name, because a column's position in the grid need
    // not be the field's position in the data set. RecordOfRow does the same for rows, which
    // sorting can move.
    const int field = dataSet->FieldIndex(FDBGrid->Columns().Items(index.column())->FieldName());
    if (field < 0 || !IsBlob(dataSet->Fields()[std::size_t(field)].DataType))
        return false;
    bytes = dataSet->ValueAt(FDBGrid->RecordOfRow(index.row()), field).toByteArray();
    // An empty value is a success too, so the hex window then shows no bytes instead of keeping
    // those of the previous cell.
    return true;
}

void TFormConsole::ShowBlob(const QModelIndex &index, bool create)
{
    QByteArray bytes;
    // A single click does not create the hex window, it only updates one that a double click has
    // created before.
    if (!BlobBytes(index, bytes) || (!create && !FHexDump))
        return;
    if (!FHexDump) {
        // Created once and then reused for later cells. Qt::Tool makes it a window of its own that
        // stays above the console.
        FHexDump = new TFormHexDump(this);
        FHexDump->setWindowFlag(Qt::Tool);
    }
    FHexDump->HexDump()->SetData(bytes);
    FHexDump->show();
}

void TFormConsole::Navigate(int step)
{
    QAbstractItemModel *model = FDBGrid->model();
    // The last record is the data set's last, not the last the grid has fetched so far.
    while (step == 2 && model && model->canFetchMore({}))
        model->fetchMore({});
    const int rows = model ? model->rowCount() : 0;
    // Besides having nothing to select, an empty grid would give the clamp below an upper bound of
    // -1, less than its lower bound, which is undefined.
    if (rows == 0)
        return;
    const int current = FDBGrid->currentIndex().isValid() ? FDBGrid->currentIndex().row() : 0;
    // With 10 rows and row 0 current, -1 stays at 0, 1 goes to row 1 and 2 goes to row 9. Without
    // a current row the step counts from row 0.
    const int row = step == -2 ? 0 : step == 2 ? rows - 1 : std::clamp(current + step, 0, rows - 1);
    // Keeps the current column. An invalid index reports column -1, which becomes 0.
    FDBGrid->setCurrentIndex(FDBGrid->model()->index(row, std::max(0, FDBGrid->currentIndex().column())));
}
