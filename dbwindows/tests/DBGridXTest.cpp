/*
 * Tests the data grid as a whole, with real mouse and key events over an SQLite file. The usual
 * path is to insert records, call ShowGrid to open the data set and show the grid, act on titles
 * or cells, and then compare three places: the grid's model, the data set, and the table itself,
 * read by Stored. Drawing is checked on grabbed images, by counting pixels in a title or a cell.
 * The members depend on one another, grid on data set on connection, and TearDown releases them in
 * that order.
 */
#include "dbaccess/Db.DataSet.h"
#include "dbwindows/DBGridsX.Delegate.h"
#include "dbwindows/DBGridsX.Model.h"
#include "dbwindows/DBGridsX.Titles.h"
#include "dbwindows/DBGridsX.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

namespace {

// The style may lay a faint tint over a selected cell.
bool Near(const QColor &a, const QColor &b)
{
    // Each channel may differ by up to 32, so for pure blue (0, 0, 255) a drawn (20, 20, 235)
    // still passes.
    return std::abs(a.red() - b.red()) <= 32 && std::abs(a.green() - b.green()) <= 32 &&
           std::abs(a.blue() - b.blue()) <= 32;
}

// A grid over a real SQLite file: items with an identifier, a name, an amount and a done flag.
class GridTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), ConnectionName());
        database.setDatabaseName(Folder.filePath(QStringLiteral("Grid.db")));
        ASSERT_TRUE(database.open());
        // The local handle ends with SetUp, which leaves the wrapper as the holder of the
        // connection until TearDown.
        Connection = std::make_unique<TAdoConnection>(database, dbUnknown);
        // SQLite numbers an INTEGER PRIMARY KEY by itself from 1 when an insert leaves it out. The
        // first item added is therefore Id 1, and the tests look records up by that.
        Connection->Execute(QStringLiteral("CREATE TABLE Items (Id INTEGER PRIMARY KEY, Name TEXT, Amount "
                                           "INTEGER, Done BOOLEAN, Data BLOB)"));
    }
    void TearDown() override
    {
        // The order matters: the grid shows the data set, the data set reads through the
        // connection, and Qt wants nothing to use a named connection when it is removed.
        Grid.reset();
        DataSet.reset();
        Connection.reset();
        QSqlDatabase::removeDatabase(ConnectionName());
    }
    static QString ConnectionName() { return QStringLiteral("grid-test"); }

    void AddItems(const std::vector<std::tuple<QString, int, QVariant>> &items)
    {
        for (const auto &[name, amount, done] : items) {
            // Values are bound by name; an invalid QVariant for Done is stored as NULL, which
            // gives the tests a third state.
            Connection->Execute(
                QStringLiteral("INSERT INTO Items (Name, Amount, Done) VALUES (:n, :a, :d)"),
                {{QStringLiteral("n"), name}, {QStringLiteral("a"), amount}, {QStringLiteral("d"), done}});
        }
    }
    void AddNumbered(int count)
    {
        // One transaction around the loop, since SQLite would otherwise commit each insert to the
        // file by itself, which is slow for 1000 records.
        Connection->Execute(QStringLiteral("BEGIN"));
        // In a new table Amount equals Id, and Done is true for even numbers.
        for (int i = 1; i <= count; ++i)
            AddItems({{QStringLiteral("Item %1").arg(i), i, i % 2 == 0}});
        Connection->Execute(QStringLiteral("COMMIT"));
    }
    // Opens the items and shows them in a grid of 480 x 240 pixels.
    void ShowGrid(const QString &sql = QStringLiteral("SELECT Id, Name, Amount, Done FROM Items"))
    {
        DataSet = std::make_unique<TADODataSet>(*Connection, QStringLiteral("Items"));
        DataSet->CommandText = sql;
        DataSet->UniqueTable = QStringLiteral("Items");
        DataSet->Open();
        Grid = std::make_unique<TDBGridX>();
        Grid->resize(480, 240);
        Grid->SetDataSet(DataSet.get());
        Grid->show();
        // Clicks and grabs need the positions of a window that is really on the screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Grid.get()));
    }
    QStringList ShownColumn(int column)
    {
        // Lists the rows the model has at the moment, in the order shown, which can be fewer than
        // the table holds.
        QStringList values;
        for (int row = 0; row < Grid->model()->rowCount(); ++row)
            values << Grid->model()->index(row, column).data().toString();
        return values;
    }
    QPoint TitleCenter(int column)
    {
        QHeaderView *titles = Grid->horizontalHeader();
        // The position is relative to the viewport: a section that starts at 100 and is 80 wide
        // gives x = 140.
        return {titles->sectionViewportPosition(column) + titles->sectionSize(column) / 2,
                titles->height() / 2};
    }
    void ClickTitle(int column, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(Grid->horizontalHeader()->viewport(), Qt::LeftButton, modifiers,
                          TitleCenter(column));
    }
    int VisibleWidth()
    {
        int sum = 0;
        // A hidden column counts as 0 here, whatever width it reports for itself.
        for (TColumn *column : Grid->Columns())
            sum += column->Visible() ? column->Width() : 0;
        return sum;
    }
    QVariant Stored(int id, const QString &field)
    {
        // Reads past the data set, so a value found here has really reached the table. The field
        // name goes into the text because SQL can bind values but not column names.
        QSqlQuery &query = Connection->Run(QStringLiteral("SELECT %1 FROM Items WHERE Id = :id").arg(field),
                                           {{QStringLiteral("id"), id}}, false);
        const QVariant value = query.next() ? query.value(0) : QVariant();
        // The value is taken out first; finish then releases the statement, which could otherwise
        // keep SQLite's read lock on the file.
        query.finish();
        return value;
    }
    // The dark pixels in the marker's place of a title.
    int MarkerPixels(int column)
    {
        QHeaderView *titles = Grid->horizontalHeader();
        const QImage image = titles->grab().toImage();
        const QRect section(titles->sectionViewportPosition(column), 0, titles->sectionSize(column),
                            titles->height());
        // The marker's place depends on the alignment of the title, so it is asked for with the
        // column's own.
        const QRect marker = TDBGridTitles::MarkerRect(section, Grid->Columns().Items(column)->Alignment);
        int dark = 0;
        for (int y = marker.top(); y <= marker.bottom(); ++y) {
            for (int x = marker.left(); x <= marker.right(); ++x)
                dark += qGray(image.pixel(x, y)) < 100;
        }
        return dark;
    }
    QRect CellRect(int row, int column) { return Grid->visualRect(Grid->model()->index(row, column)); }
    // The colour of most pixels of a cell as drawn.
    QColor CellColor(int row, int column)
    {
        const QImage image = Grid->viewport()->grab().toImage();
        const QRect cell = CellRect(row, column);
        // The background wins the count because the text covers fewer pixels. The cell has to lie
        // in the visible part, or there is no pixel to count and no most frequent colour.
        std::map<QRgb, int> counts;
        for (int y = cell.top(); y <= cell.bottom(); ++y) {
            for (int x = cell.left(); x <= cell.right(); ++x)
                ++counts[image.pixel(x, y)];
        }
        const auto most = std::max_element(counts.begin(), counts.end(),
                                           [](const auto &a, const auto &b) { return a.second < b.second; });
        return QColor::fromRgb(most->first);
    }

    QTemporaryDir Folder;
    std::unique_ptr<TAdoConnection> Connection;
    std::unique_ptr<TADODataSet> DataSet;
    std::unique_ptr<TDBGridX> Grid;
};

} // namespace

TEST_F(GridTest, TitleClicksSortAscendingDescendingAndBackToTheDefaultOrder)
{
    // Inserted so that the order by Id (Cedar, Alder, Birch) differs from both orders by Name;
    // each step below can thus be told from the others.
    AddItems({{"Cedar", 3, false}, {"Alder", 1, true}, {"Birch", 2, false}});
    ShowGrid();
    Grid->DefaultSort = QStringLiteral("Id");
    Grid->DefaultIndex = QStringLiteral("Id");
    // With this option and the two default settings, the third click on a title goes back to the
    // order by Id and moves the marker to that column.
    Grid->OptionsX.include(dgxDefaultOrder);
    TColumn *id = Grid->GetColumn(QStringLiteral("Id"));
    TColumn *name = Grid->GetColumn(QStringLiteral("Name"));
    std::vector<TColumn *> clicked;
    QObject::connect(Grid.get(), &TCustomDBGridX::TitleClick,
                     [&](TColumn *column) { clicked.push_back(column); });

    struct TStep
    {
        const char *Order;
        TColumn *Sorted;
        TCustomDBGridX::TSortMarker Marker;
    };
    // Three clicks on the same title, Name: ascending, descending, then the default order, where
    // Id is the sort column.
    const TStep steps[] = {
        {"Alder,Birch,Cedar", name, TCustomDBGridX::smUp},
        {"Cedar,Birch,Alder", name, TCustomDBGridX::smDown},
        {"Cedar,Alder,Birch", id, TCustomDBGridX::smUp},
    };
    for (const TStep &step : steps) {
        ClickTitle(name->Index());
        EXPECT_EQ(ShownColumn(1).join(u','), QLatin1String(step.Order));
        EXPECT_EQ(Grid->SortColumn(), step.Sorted);
        EXPECT_EQ(Grid->SortMarker(step.Sorted->Index()), step.Marker);
    }
    // The event names the column clicked, even for the third click, after which Id is the sorted
    // one.
    EXPECT_EQ(clicked, (std::vector<TColumn *>{name, name, name}));
    // The marker is drawn on the sort column's title only.
    if (const QByteArray folder = qgetenv("MORV_SCREENSHOTS"); !folder.isEmpty())
        Grid->grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/DBGridX-Sorted.png"));
    // Reading the image shows that the marker was drawn, not just that SortMarker reports it.
    EXPECT_GT(MarkerPixels(id->Index()), 4);
    EXPECT_EQ(MarkerPixels(name->Index()), 0);

    // The default-sort column turns to descending, then back to the default order.
    ClickTitle(id->Index());
    EXPECT_EQ(Grid->IndexFieldNames(), QStringLiteral("Id DESC"));
    // The identifiers run 3, 2, 1 here, the reverse of the order of insertion.
    EXPECT_EQ(ShownColumn(1).join(u','), QLatin1String("Birch,Alder,Cedar"));
    ClickTitle(id->Index());
    EXPECT_EQ(Grid->IndexFieldNames(), QStringLiteral("Id"));
    EXPECT_EQ(Grid->SortMarker(id->Index()), TCustomDBGridX::smUp);

    // A click with Shift held sorts nothing.
    ClickTitle(name->Index(), Qt::ShiftModifier);
    EXPECT_EQ(Grid->SortColumn(), id);
    // Three clicks on Name, two on Id and the one with Shift: the event is still sent when nothing
    // is sorted.
    EXPECT_EQ(clicked.size(), 6u);
}

TEST_F(GridTest, SortWithoutColumnAndANewDataSetClearTheMarker)
{
    AddItems({{"Cedar", 3, false}, {"Alder", 1, true}});
    ShowGrid();
    TColumn *name = Grid->GetColumn(QStringLiteral("Name"));
    Grid->Sort(name, false);
    EXPECT_EQ(Grid->IndexFieldNames(), QStringLiteral("Name"));
    EXPECT_GT(MarkerPixels(name->Index()), 4);
    Grid->Sort(nullptr, false);
    EXPECT_EQ(Grid->SortColumn(), nullptr);
    // No default index is set in this test, so taking the sorting away leaves an empty order and
    // the records as inserted.
    EXPECT_EQ(Grid->IndexFieldNames(), QString());
    EXPECT_EQ(MarkerPixels(name->Index()), 0);
    EXPECT_EQ(ShownColumn(1).join(u','), QLatin1String("Cedar,Alder"));

    // Descending by a field; a blob column cannot sort and leaves the default order.
    Grid->Sort(Grid->GetColumn(QStringLiteral("Amount")), true);
    EXPECT_EQ(Grid->IndexFieldNames(), QStringLiteral("Amount DESC"));
    // An empty name finds no column, and names are compared with case: "amount" does not find
    // Amount.
    EXPECT_EQ(Grid->GetColumn(QString()), nullptr);
    EXPECT_EQ(Grid->GetColumn(QStringLiteral("amount")), nullptr);
    TADODataSet blobs(*Connection, QStringLiteral("Blobs"));
    blobs.CommandText = QStringLiteral("SELECT Name, Data FROM Items");
    blobs.Open();
    Grid->SetDataSet(&blobs);
    // Amount was the sort column of the data set before; its marker must not pass to the new
    // columns.
    EXPECT_EQ(Grid->SortColumn(), nullptr);
    Grid->Sort(Grid->GetColumn(QStringLiteral("Data")), true);
    EXPECT_EQ(Grid->IndexFieldNames(), QString());
    // The local data set ends with this test but the grid lives until TearDown, so it has to let
    // go of it here.
    Grid->SetDataSet(nullptr);
    EXPECT_EQ(Grid->Columns().Count(), 0);
}

TEST_F(GridTest, BooleanCellsToggleByAClickInTheirBoxOrTheSpaceKey)
{
    // The third record has no value in Done, which differs from false.
    AddItems({{"Alder", 1, false}, {"Birch", 2, true}, {"Cedar", 3, QVariant()}});
    ShowGrid();
    const int done = Grid->GetColumn(QStringLiteral("Done"))->Index();
    QStyleOptionViewItem option;
    // The box is worked out from the cell's rectangle with the grid passed in, as the delegate's
    // own function does it, so the click does not rest on fixed pixels.
    option.rect = CellRect(0, done);
    const QRect box = TDBGridDelegate::CheckBoxRect(option, Grid.get());

    QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, box.center());
    EXPECT_EQ(Stored(1, QStringLiteral("Done")).toBool(), true);
    // The edit role gives the Boolean value itself, whatever the cell displays.
    EXPECT_EQ(Grid->model()->index(0, done).data(Qt::EditRole).toBool(), true);
    // Beside the box, in the same cell: nothing.
    QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {},
                      QPoint(CellRect(0, done).left() + 2, box.center().y()));
    EXPECT_EQ(Stored(1, QStringLiteral("Done")).toBool(), true);

    Grid->setCurrentIndex(Grid->model()->index(1, done));
    QTest::keyClick(Grid.get(), Qt::Key_Space);
    EXPECT_EQ(Stored(2, QStringLiteral("Done")).toBool(), false);
    // Record numbers count from 0: making the second row current has moved the data set along to
    // record 1.
    EXPECT_EQ(DataSet->RecNo(), 1);

    // A read-only grid or column keeps the value.
    Grid->ReadOnly = true;
    QTest::keyClick(Grid.get(), Qt::Key_Space);
    Grid->ReadOnly = false;
    Grid->GetColumn(QStringLiteral("Done"))->ReadOnly = true;
    QTest::keyClick(Grid.get(), Qt::Key_Space);
    EXPECT_EQ(Stored(2, QStringLiteral("Done")).toBool(), false);

    // No text editor opens for a Boolean cell.
    QTest::mouseDClick(Grid->viewport(), Qt::LeftButton, {}, CellRect(2, done).center());
    EXPECT_EQ(Grid->findChild<QLineEdit *>(), nullptr);
}

TEST_F(GridTest, BooleanCellsAreDrawnAsCheckBoxes)
{
    AddItems({{"Alder", 1, false}, {"Birch", 2, true}, {"Cedar", 3, QVariant()}});
    ShowGrid();
    // The highlight of a selected row would change the colours that are compared below.
    Grid->clearSelection();
    const int done = Grid->GetColumn(QStringLiteral("Done"))->Index();
    const QImage image = Grid->viewport()->grab().toImage();
    // The checked box differs from the unchecked one, and no value text is drawn beside the box.
    auto box = [&](int row) {
        QStyleOptionViewItem option;
        option.rect = CellRect(row, done);
        return image.copy(TDBGridDelegate::CheckBoxRect(option, Grid.get()));
    };
    EXPECT_NE(box(0), box(1));
    // A missing value has a look of its own and must not pass for false.
    EXPECT_NE(box(0), box(2));
    const QRect cell = CellRect(1, done);
    // A strip 8 pixels wide just inside the left edge of a checked cell; text drawn beside the box
    // would break its single colour.
    const QImage left = image.copy(cell.left() + 1, cell.top() + 1, 8, cell.height() - 2);
    for (int y = 0; y < left.height(); ++y) {
        for (int x = 0; x < left.width(); ++x)
            EXPECT_EQ(left.pixel(x, y), left.pixel(0, 0)) << x << "," << y;
    }
    // Pictures are saved only when the environment variable names a folder, so an ordinary run
    // writes none.
    const QByteArray folder = qgetenv("MORV_SCREENSHOTS");
    if (!folder.isEmpty())
        Grid->grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/DBGridX.png"));
}

TEST_F(GridTest, AutomaticColumnsFillTheWidthExactly)
{
    // 40 records do not fit into 240 pixels of height, so the vertical scroll bar appears and
    // takes width that the columns must leave free.
    AddNumbered(40);
    ShowGrid();
    for (TColumn *column : Grid->Columns())
        column->AutoSize = true;
    Grid->resize(640, 240);
    // Lets Qt deliver pending layout events before the widths are read.
    QApplication::processEvents();
    ASSERT_TRUE(Grid->verticalScrollBar()->isVisible());
    EXPECT_EQ(VisibleWidth(), Grid->viewport()->width());
    EXPECT_FALSE(Grid->horizontalScrollBar()->isVisible());

    // Hiding a column gives its width to the others.
    Grid->GetColumn(QStringLiteral("Amount"))->SetVisible(false);
    EXPECT_EQ(VisibleWidth(), Grid->viewport()->width());
    Grid->GetColumn(QStringLiteral("Amount"))->SetVisible(true);
    EXPECT_EQ(VisibleWidth(), Grid->viewport()->width());

    // A slow column grows half as fast as a normal one.
    for (TColumn *column : Grid->Columns())
        column->AutoSize = false;
    TColumn *name = Grid->GetColumn(QStringLiteral("Name"));
    TColumn *amount = Grid->GetColumn(QStringLiteral("Amount"));
    // The chain makes both columns automatic and Amount alone slow; the others were set fixed
    // above and keep their widths.
    name->AutoSize = amount->AutoSize = amount->AutoSlow = true;
    const int nameWidth = name->Width();
    const int amountWidth = amount->Width();
    Grid->resize(640 + 90, 240);
    QApplication::processEvents();
    // 90 new pixels in three parts of 30: two for Name, one for Amount.
    EXPECT_EQ(name->Width() - nameWidth, 60);
    EXPECT_EQ(amount->Width() - amountWidth, 30);
}

TEST_F(GridTest, TheColumnMenuHidesAndShowsColumnsAndStaysReachable)
{
    AddItems({{"Alder", 1, false}});
    ShowGrid();
    QMenu own;
    own.addAction(QStringLiteral("Eigene"));
    Grid->SetPopupMenu(&own);

    // A right click on a title brings the column menu: one checked entry per column.
    QTest::mouseClick(Grid->horizontalHeader()->viewport(), Qt::RightButton, {}, TitleCenter(0));
    QMenu *menu = Grid->ColumnMenu();
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }));
    // One entry for each of the four fields in ShowGrid's select, in that order, so entry 1 is
    // Name.
    ASSERT_EQ(menu->actions().size(), 4);
    EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("Name"));
    EXPECT_TRUE(menu->actions()[1]->isChecked());
    // Clicking where the entry is drawn tests the menu as a user reaches it, including that it
    // closes afterwards.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions()[1]).center());
    EXPECT_FALSE(Grid->GetColumn(QStringLiteral("Name"))->Visible());
    EXPECT_FALSE(menu->isVisible());

    // On a cell the grid's own menu comes.
    QTest::mouseClick(Grid->viewport(), Qt::RightButton, {}, CellRect(0, 0).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return own.isVisible(); }));
    own.hide();

    // With every column hidden, a right click anywhere brings the column menu, which shows them again.
    for (TColumn *column : Grid->Columns())
        column->SetVisible(false);
    // No title is left to click on, so without this way in the columns could not be brought back;
    // the grid's own menu has to give way here.
    QTest::mouseClick(Grid->viewport(), Qt::RightButton, {}, QPoint(100, 100));
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }));
    EXPECT_FALSE(own.isVisible());
    // The columns were hidden in code and not through the menu, so its check marks must follow the
    // state of the columns.
    EXPECT_FALSE(menu->actions()[0]->isChecked());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions()[0]).center());
    EXPECT_TRUE(Grid->GetColumn(QStringLiteral("Id"))->Visible());
}

TEST_F(GridTest, HoverReportsTheRecordUnderTheMouseAndTitlesBecomeHints)
{
    AddItems({{"Alder", 1, false}, {"Birch", 2, true}, {"Cedar", 3, false}});
    ShowGrid();
    Grid->SetGridHint(QStringLiteral("Datensätze"));
    Grid->Columns().Items(1)->Title = QStringLiteral("Bezeichnung");
    Grid->Sort(Grid->GetColumn(QStringLiteral("Name")), true);
    struct THover
    {
        int Row;
        int Column;
        QString Name;
    };
    std::vector<THover> hovers;
    // The callback reads the Name from the data set itself, to show on which record it stands
    // during the call.
    Grid->OnMouseHover = [&](int row, int column) {
        hovers.push_back(
            {row, column, DataSet->Value(DataSet->FieldIndex(QStringLiteral("Name"))).toString()});
    };
    // The first row shown is Cedar (sorted descending): the record number is the data set's.
    QTest::mouseMove(Grid->viewport(), CellRect(0, 1).center());
    ASSERT_EQ(hovers.size(), 1u);
    // Cedar is on row 0 of the sorted grid but was inserted third, which makes it record 2.
    EXPECT_EQ(hovers[0].Row, 2);
    EXPECT_EQ(hovers[0].Column, 1);
    EXPECT_EQ(hovers[0].Name, QStringLiteral("Cedar"));
    // Hovering does not move the current record for good: Cedar was read during the call, and the
    // data set is on record 0 again.
    EXPECT_EQ(DataSet->RecNo(), 0);
    EXPECT_EQ(Grid->toolTip(), QStringLiteral("Bezeichnung"));

    // Within the same cell nothing new; the title row is row -1.
    QTest::mouseMove(Grid->viewport(), CellRect(0, 1).center() + QPoint(2, 0));
    // Events come when the cell changes, so moving 2 pixels within it adds none.
    EXPECT_EQ(hovers.size(), 1u);
    QTest::mouseMove(Grid->horizontalHeader()->viewport(), TitleCenter(0));
    ASSERT_EQ(hovers.size(), 2u);
    EXPECT_EQ(hovers[1].Row, -1);
    EXPECT_EQ(hovers[1].Column, 0);
    // This column was given no title of its own and shows its field name.
    EXPECT_EQ(Grid->toolTip(), QStringLiteral("Id"));

    // Below the last record: row -1; beside the columns the grid's own hint.
    Grid->resize(900, 240);
    QTest::mouseMove(Grid->viewport(), QPoint(Grid->viewport()->width() - 3, Grid->viewport()->height() - 3));
    ASSERT_EQ(hovers.size(), 3u);
    EXPECT_EQ(hovers[2].Row, -1);
    EXPECT_EQ(hovers[2].Column, -1);
    EXPECT_EQ(Grid->toolTip(), QStringLiteral("Datensätze"));
}

TEST_F(GridTest, TheSelectionTakesTheGridsColours)
{
    AddItems({{"Alder", 1, false}, {"Birch", 2, true}});
    ShowGrid();
    Grid->SetSelectedColor(QColor(0, 0, 255));
    Grid->SetInactiveColor(QColor(255, 255, 0));
    // No text colours were set, so both fall back to the palette.
    EXPECT_EQ(Grid->SelFontColor(), Grid->palette().color(QPalette::HighlightedText));
    EXPECT_EQ(Grid->InactFontColor(), Grid->palette().color(QPalette::WindowText));
    Grid->setCurrentIndex(Grid->model()->index(0, 1));
    // Sampled from a row that is not selected, as the look a hidden selection must match later.
    const QColor unselected = CellColor(1, 1);

    // A widget gets the keyboard focus only in an active window, so the window comes first and
    // both steps are waited for.
    Grid->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Grid.get()));
    Grid->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Grid->hasFocus(); }));
    EXPECT_TRUE(Near(CellColor(0, 1), QColor(0, 0, 255))) << CellColor(0, 1).name().toStdString();
    // Without focus the same selected cell changes from blue to yellow.
    Grid->clearFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Grid->hasFocus(); }));
    EXPECT_TRUE(Near(CellColor(0, 1), QColor(255, 255, 0))) << CellColor(0, 1).name().toStdString();
    Grid->OptionsX.include(dgxHideSelection);
    EXPECT_EQ(CellColor(0, 1), unselected);
    // Makes sure the sample was not yellow itself, in which case the comparison above would prove
    // nothing.
    EXPECT_NE(unselected, QColor(255, 255, 0));
}

TEST_F(GridTest, RecordsArriveAPageAtATimeAndSortingFetchesThemAll)
{
    AddNumbered(1000);
    ShowGrid();
    EXPECT_EQ(Grid->model()->rowCount(), TDataSetModel::PageSize);
    // The data set has read no more than the grid shows.
    EXPECT_EQ(DataSet->FetchedCount(), TDataSetModel::PageSize);
    Grid->scrollToBottom();
    // Gives the view the chance to ask for further records after the scrolling.
    QApplication::processEvents();
    EXPECT_GT(Grid->model()->rowCount(), TDataSetModel::PageSize);
    EXPECT_EQ(DataSet->FetchedCount(), Grid->model()->rowCount());
    // How many pages the scrolling loads is left open; the data set must report the end exactly
    // when all 1000 are there.
    EXPECT_EQ(DataSet->AllFetched(), Grid->model()->rowCount() == 1000);
    // The largest amount is in the last record inserted, so it can stand on top only after the
    // whole table was read.
    Grid->Sort(Grid->GetColumn(QStringLiteral("Amount")), true);
    EXPECT_EQ(Grid->model()->rowCount(), 1000);
    EXPECT_EQ(Grid->model()->index(0, 2).data().toInt(), 1000);
}

TEST_F(GridTest, APickListColumnIsEditedFromItsDropDown)
{
    AddItems({{"Alder", 1, false}});
    ShowGrid();
    TColumn *name = Grid->GetColumn(QStringLiteral("Name"));
    name->PickList = QStringList{"Ash", "Beech", "Elm"};
    QTest::mouseDClick(Grid->viewport(), Qt::LeftButton, {}, CellRect(0, name->Index()).center());
    // The editor is a child of the grid while it is open and is found by its object name.
    auto *list = Grid->findChild<QComboBox *>(QStringLiteral("PickList"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), 3);
    // Entry 1 is "Beech"; Return then closes the editor with that choice.
    list->setCurrentIndex(1);
    QTest::keyClick(list, Qt::Key_Return);
    // The editor hands its value over in a queued call.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return Stored(1, QStringLiteral("Name")).toString() == QLatin1String("Beech"); }));
    EXPECT_EQ(Grid->model()->index(0, name->Index()).data().toString(), QStringLiteral("Beech"));
}

TEST_F(GridTest, ALookupColumnShowsResultsAndWritesTheChosenKey)
{
    // Amount serves as the key into Kinds here: Alder refers to 1, Birch to 2.
    AddItems({{"Alder", 1, false}, {"Birch", 2, false}});
    Connection->Execute(QStringLiteral("CREATE TABLE Kinds (Id INTEGER PRIMARY KEY, Caption TEXT)"));
    Connection->Execute(
        QStringLiteral("INSERT INTO Kinds (Id, Caption) VALUES (1, 'One'), (2, 'Two'), (3, 'Three')"));
    TADODataSet kinds(*Connection, QStringLiteral("Kinds"));
    kinds.CommandText = QStringLiteral("SELECT Id, Caption FROM Kinds");
    kinds.Open();
    ShowGrid();
    TColumn *amount = Grid->GetColumn(QStringLiteral("Amount"));
    // The data set to look in, its key field and the field to show; the cell goes on storing the
    // key.
    amount->Lookup = {&kinds, QStringLiteral("Id"), QStringLiteral("Caption")};
    EXPECT_EQ(amount->LookupText(2), QStringLiteral("Two"));
    // A key without a record in Kinds is shown as it is, so the value does not vanish.
    EXPECT_EQ(amount->LookupText(9), QStringLiteral("9"));

    QTest::mouseDClick(Grid->viewport(), Qt::LeftButton, {}, CellRect(1, amount->Index()).center());
    auto *list = Grid->findChild<QComboBox *>(QStringLiteral("LookupList"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), 3);
    // The list opens on the text of the stored key 2.
    EXPECT_EQ(list->currentText(), QStringLiteral("Two"));
    list->setCurrentIndex(list->findText(QStringLiteral("Three")));
    QTest::keyClick(list, Qt::Key_Return);
    // Choosing "Three" stores its key 3, not the text.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Stored(2, QStringLiteral("Amount")).toInt() == 3; }));

    // A read-only column opens no list.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Grid->findChild<QComboBox *>(QStringLiteral("LookupList")); }));
    // The old list had to be gone first, or the search below would still find it.
    amount->ReadOnly = true;
    QTest::mouseDClick(Grid->viewport(), Qt::LeftButton, {}, CellRect(0, amount->Index()).center());
    EXPECT_EQ(Grid->findChild<QComboBox *>(QStringLiteral("LookupList")), nullptr);
    // The Amount column points to the local kinds data set, so the grid drops its columns before
    // that one ends.
    Grid->SetDataSet(nullptr);
}
