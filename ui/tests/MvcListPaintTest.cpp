/*
 * Tests how list entries get, draw and react to pictures, with solid-colour pixmaps whose pixels
 * can be checked after painting. A fixture builds an image list, hands it to an image server that
 * appends its built-in icons, and makes entries whose value and type settings choose an index. The
 * same server feeds the painters, which draw into off-screen images, while click editors get
 * entries directly and change their values.
 */
#include "foundation/base/Global.h"
#include "ui/mvc/MVC.ImageList.h"
#include "ui/mvc/MVC.ListClickEdit.h"
#include "ui/mvc/MVC.ListPainter.h"
#include "uicore/mvc/MVC.Entry.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

using ListPainter::TPainter;
using ListPainter::TPainterList;

// Qt needs a QGuiApplication before a QPixmap is made, so call this only from running tests, not
// from a global initializer.
QPixmap Solid(const QColor &color)
{
    QPixmap image(16, 16);
    image.fill(color);
    return image;
}

const QColor ownColors[] = {Qt::red, Qt::green, Qt::blue, Qt::cyan, Qt::magenta};

// A view's image list with five pictures of its own, and types whose values pick pictures.
struct ListPaint : ::testing::Test
{
    // Members are destroyed in reverse order: the entries go before the server, the server before
    // the list it points to, and the type set last. Keep this order.
    TEntryTypeSet set{"Zeilen", 1};
    TImageList images;
    std::unique_ptr<TImageListServer> server;
    std::vector<std::unique_ptr<TEntry>> entries;

    ListPaint()
    {
        for (const QColor &color : ownColors)
            images.Add(Solid(color));
        // The server comes after the five Add calls because the count at this moment becomes its
        // offset; its six icons then land at 5 to 10 in the same list.
        server = std::make_unique<TImageListServer>(&images);
    }

    TEntryType *Type(TEditType editType, int iconIndex)
    {
        TTypeParam params;
        params.Name = "Farbe";
        params.Caption = "Farbe";
        params.EditType = editType;
        // With 0 the value is itself the index, so value 2 gives picture 2. With -1 the value
        // counts from the server's offset, so 3 gives 5 + 3 = 8.
        params.IconIndex = iconIndex;
        return TEntryType::Add(set, params);
    }

    TEntry *Entry(TEntryType *type, const QVariant &value)
    {
        // The fixture owns the entry, and the returned pointer stays valid when the vector grows
        // because only the unique_ptr moves.
        entries.push_back(std::make_unique<TEntry>(type, nullptr, nullptr));
        entries.back()->SetValue(value);
        return entries.back().get();
    }
};

TEST_F(ListPaint, BuiltInIconsFollowTheOwnPicturesAndOutOfRangeIndexesShowTheFirst)
{
    EXPECT_EQ(server->ImageOffset(), 5);
    EXPECT_EQ(images.Count(), 11);
    TEntryType *builtIn = Type(etList, -1);
    TEntryType *own = Type(etList, 0);
    // The list ends at index 10, so value 6 of the built-in type (5 + 6 = 11) and value 50 of the
    // own type both fall back to 5.
    const struct
    {
        TEntryType *type;
        int value;
        int index;
    } cases[] = {{builtIn, 3, 8}, {builtIn, 0, 5}, {builtIn, 6, 5}, {own, 2, 2}, {own, 50, 5}};
    for (const auto &c : cases) {
        EXPECT_EQ(server->ImageIndex(Entry(c.type, c.value)), c.index) << c.value;
        EXPECT_EQ(server->ImageIndex(c.type, c.value), c.index) << c.value;
    }
    TEntry *check = Entry(Type(etBool, -1), true);
    EXPECT_EQ(server->ImageIndex(check), 5 + iconChecked);
}

TEST_F(ListPaint, ServerWithoutListOwnsOneWithTheBuiltInIconsOnly)
{
    TImageListServer own;
    // The six icons side by side, enlarged, for a look.
    const QByteArray folder = qgetenv("MORV_SCREENSHOTS");
    // The sheet is written only when the variable is set, and no expectation depends on it.
    if (!folder.isEmpty()) {
        QImage sheet(6 * 20, 20, QImage::Format_RGB32);
        sheet.fill(Qt::white);
        QPainter p(&sheet);
        for (int i = 0; i < own.Images()->Count(); ++i)
            p.drawPixmap(i * 20 + 2, 2, own.Images()->Image(i));
        // Painting must be finished before the sheet is copied by scaling.
        p.end();
        sheet.scaled(sheet.size() * 4)
            .save(QString::fromLocal8Bit(folder) + QStringLiteral("/list-icons.png"));
    }
    EXPECT_EQ(own.ImageOffset(), 0);
    // This has to stop the test on failure, since the next line reads a picture by index.
    ASSERT_EQ(own.Images()->Count(), 6);
    EXPECT_EQ(own.Images()->Image(iconChecked).toImage(), ListIconImage(iconChecked).toImage());
    EXPECT_NE(ListIconImage(iconChecked).toImage(), ListIconImage(iconUnchecked).toImage());
}

TEST_F(ListPaint, ListThatFindsByNameResolvesNamesFirstWithoutCase)
{
    TImageList named(true);
    named.Add(Solid(Qt::red), "farbe_2");
    TImageListServer byName(&named);
    EXPECT_EQ(byName.ImageOffset(), 0);
    // Type name and value form "Farbe_2", which matches "farbe_2" at index 0; the number alone
    // would have given 2.
    EXPECT_EQ(byName.ImageIndex(Entry(Type(etList, 0), 2)), 0);
    // A value of an enumeration, as an object's property of that type gives it, is named by its number.
    EXPECT_EQ(byName.ImageIndex(Entry(Type(etList, 0), QVariant::fromValue(fGood))), 0);
    EXPECT_EQ(byName.ImageIndex(Entry(Type(etBool, -1), false)), 1 + iconUnchecked);
    // No picture of that name: the index, here beyond the list, gives the first built-in icon.
    EXPECT_EQ(byName.ImageIndex(Entry(Type(etList, 0), 40)), 0);
}

// The colour at the centre of the 16-pixel picture drawn with its top left at (x, y).
QColor DrawnAt(TPainter &painter, TEntry *entry, const QRect &cell, bool single, int x, int y)
{
    QImage canvas(300, 40, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        QPainter p(&canvas);
        painter.Draw(entry, p, cell, "Text", single);
    }
    // One pixel is read, so a picture up to seven pixels left or eight right of x still passes.
    return canvas.pixelColor(x + 8, y + 8);
}

TEST_F(ListPaint, IconCellsPlaceTheirIcon)
{
    TPainterList painters(server.get());
    TPainter *icon = painters.GetPainter(ptIcon);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(painters.GetPainter(ptIcon), icon);
    // A column kind without a painter yields null, so callers have to check the result.
    EXPECT_EQ(painters.GetPainter(ptText), nullptr);
    EXPECT_FALSE(TPainterList::HasPainter(ptGraph));
    TEntry *blue = Entry(Type(etList, 0), 2);
    // In the 40-pixel cell the icon is centred, (40 - 16) / 2 = 12. In the 200-pixel cell it stays
    // at 32 instead of the centre at 92, and a single column puts it 4 from the left edge.
    const struct
    {
        QRect cell;
        bool single;
        int x;
    } cases[] = {
        {{10, 5, 200, 20}, false, 10 + 32}, {{10, 5, 40, 20}, false, 10 + 12}, {{10, 5, 200, 20}, true, 14}};
    for (const auto &c : cases)
        EXPECT_EQ(DrawnAt(*icon, blue, c.cell, c.single, c.x, 6), QColor(Qt::blue)) << c.x;
    EXPECT_EQ(DrawnAt(*icon, blue, {10, 5, 200, 20}, false, 14, 6), QColor(Qt::white));
}

TEST_F(ListPaint, TextIconCellsWriteTheTextAfterTheIcon)
{
    TPainterList painters(server.get());
    TEntry *green = Entry(Type(etList, 0), 1);
    QImage canvas(200, 24, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        QPainter p(&canvas);
        p.setPen(Qt::black);
        painters.GetPainter(ptTextIcon)->Draw(green, p, {0, 0, 200, 20}, "Kraft", false);
    }
    EXPECT_EQ(canvas.pixelColor(12, 9), QColor(Qt::green));
    // The upper bound is exclusive: columns 20 to 23 must stay free as the gap after the icon, and
    // dark text pixels must appear from 24 on.
    const auto inked = [&](int from, int to) {
        for (int x = from; x < to; ++x)
            for (int y = 0; y < 20; ++y)
                if (canvas.pixelColor(x, y).lightness() < 128)
                    return true;
        return false;
    };
    EXPECT_FALSE(inked(20, 24));
    EXPECT_TRUE(inked(24, 80));
}

TEST_F(ListPaint, ClicksOnIconCells)
{
    TClickEditList edits;
    EXPECT_EQ(edits.GetEditor(ptText), nullptr);
    TClickEdit *icon = edits.GetEditor(ptIcon);
    TClickEdit *textIcon = edits.GetEditor(ptTextIcon);
    EXPECT_EQ(edits.GetEditor(ptIcon), icon);
    TEntryType *flag = Type(etBool, -1);
    const QRect cell(0, 0, 100, 20);
    // At y 5 a click at x 74 still hits and 80 misses; in a single column 23 hits and 30 misses.
    // The answer alone does not tell whether the value changed.
    const struct
    {
        TClickEdit *edit;
        bool single;
        QPoint click;
        bool answer;
        bool value;
    } cases[] = {
        // The entry hears of a miss too; a check box answers it without changing.
        {icon, false, {80, 5}, true, false},   {icon, false, {74, 5}, true, true},
        {icon, false, {10, 19}, true, false},  {icon, true, {30, 5}, true, false},
        {icon, true, {23, 5}, true, true},     {textIcon, false, {30, 5}, false, false},
        {textIcon, true, {10, 5}, true, true},
    };
    for (const auto &c : cases) {
        // A hit flips the value, so each case needs a new entry that starts at false.
        TEntry *entry = Entry(flag, false);
        EXPECT_EQ(c.edit->Click(entry, cell, c.single, c.click), c.answer)
            << c.click.x() << "," << c.click.y();
        EXPECT_EQ(entry->Value().toBool(), c.value) << c.click.x() << "," << c.click.y();
    }
}

} // namespace
