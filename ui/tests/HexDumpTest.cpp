/*
 * The tests drive a hex dump widget through its setters, wheel, keys, mouse and scroll bar, and
 * check the lines it lays out, the texts it builds and the pixels it paints. The fixture shows the
 * dump first, and Fit then sizes its viewport in whole character cells and lines, so the expected
 * numbers do not depend on the font. Fit has to come before checks that count visible lines or
 * bytes per line. The last test works on the form around the dump and types into its address edit.
 */
#include "ui/controls/HexDump.h"
#include "ui/controls/HexDump.Form.Vcl.h"

#include "ui/controls/Edits.h"
#include "ui/tests/Screenshot.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Byte i holds the low eight bits of i, so a line's bytes tell its place in the data; from 256
// bytes on the values repeat.
QByteArray Counting(int count)
{
    QByteArray bytes(count, '\0');
    for (int i = 0; i < count; ++i)
        bytes[i] = char(i);
    return bytes;
}

// A dump on the screen whose client area is given in character cells and lines.
class HexDumpTest : public testing::Test
{
protected:
    THexDump dump;

    void SetUp() override
    {
        dump.SetBorder(THexDump::bsNone);
        dump.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dump));
    }
    // The frame is whatever the widget has beyond its viewport, scroll bar space included, so
    // adding it back gives the viewport the wanted size. A failed assertion here leaves only Fit,
    // not the test that called it.
    void Fit(int cells, int lines)
    {
        const QSize frame = dump.size() - dump.viewport()->size();
        dump.resize(cells * dump.ItemWidth() + frame.width(), lines * dump.ItemHeight() + frame.height());
        ASSERT_EQ(dump.viewport()->width(), cells * dump.ItemWidth());
    }
    // The distance is an angle in which 120 is one notch; positive turns scroll towards the start
    // of the data. The event goes straight to the viewport and is handled before the call returns.
    void Wheel(int distance)
    {
        const QPointF at(10, 10);
        QWheelEvent event(at, dump.viewport()->mapToGlobal(at), {}, {0, distance}, Qt::NoButton, {},
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(dump.viewport(), &event);
    }
};

} // namespace

TEST_F(HexDumpTest, BytesPerLineFollowTheWidthAndTheColumnsShown)
{
    // Without the characters a byte takes 3 cells, so 24 cells hold 8 bytes, and with them 24 / 4
    // = 6. A line has at most 16 bytes, as 200 cells show, and at least one, even where 3 cells
    // cannot hold the address.
    const struct
    {
        int cells;
        bool address;
        bool characters;
        int bytesPerLine;
    } cases[] = {
        // Address column of 8 digits: 10 cells, then 4 cells per byte with the characters.
        {10 + 64, true, true, 16}, {10 + 63, true, true, 15}, {200, true, true, 16},
        {10 + 2, true, true, 1},   {3, true, true, 1},        {10 + 24, true, true, 6},
        {10 + 24, true, false, 8}, {24, false, true, 6},      {24, false, false, 8},
    };
    dump.SetData(Counting(100));
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.cells << " cells");
        dump.SetShowAddress(c.address);
        dump.SetShowCharacters(c.characters);
        Fit(c.cells, 5);
        EXPECT_EQ(dump.BytesPerLine(), c.bytesPerLine);
        // The division rounds up so that a partly filled last line counts: 100 bytes at 16 per
        // line give 115 / 16 = 7 lines. The scroll range ends at 6, which lets the last line
        // become the top one.
        EXPECT_EQ(dump.LineCount(), (100 + c.bytesPerLine - 1) / c.bytesPerLine);
        EXPECT_EQ(dump.verticalScrollBar()->maximum(), dump.LineCount() - 1);
    }
}

TEST_F(HexDumpTest, LinesShowAddressBytesAndCharacters)
{
    Fit(10 + 64, 5);
    QByteArray data = Counting(16);
    data.append(char(0xFE));
    // Six bytes replace six, so the data stays 17 bytes long and the second line holds FE alone.
    // The new bytes lie on both sides of the printable range: 1F and 7F show as dots, the tilde
    // and the space as themselves.
    data.replace(0, 6, QByteArray("A\x1f\x7f~ z", 6));
    dump.SetData(data);
    dump.SetAddress(0x1000);
    ASSERT_EQ(dump.LineCount(), 2);
    EXPECT_EQ(dump.AddressText(0), QStringLiteral("00001000:"));
    EXPECT_EQ(dump.HexText(0), QStringLiteral("41 1F 7F 7E 20 7A 06 07 08 09 0A 0B 0C 0D 0E 0F"));
    EXPECT_EQ(dump.CharText(0), QStringLiteral("A..~ z.........."));
    EXPECT_EQ(dump.AddressText(1), QStringLiteral("00001010:"));
    EXPECT_EQ(dump.HexText(1), QStringLiteral("FE"));
    EXPECT_EQ(dump.CharText(1), QStringLiteral("."));
    // A line past the end gives an empty text.
    EXPECT_EQ(dump.HexText(2), QString());

    // Fewer digits: the address still shows every digit it needs.
    dump.SetAddrDigits(3);
    dump.SetAddress(0xFFF8);
    EXPECT_EQ(dump.AddressText(0), QStringLiteral("FFF8:"));
    // The second line starts at 0x10 + 16 = 0x20, padded with a zero to the three digits set.
    dump.SetAddress(0x10);
    EXPECT_EQ(dump.AddressText(1), QStringLiteral("020:"));
    dump.SetAddrDigits(0);
    EXPECT_EQ(dump.AddressText(0), QString());
}

TEST_F(HexDumpTest, TheWheelScrollsByWholeNotches)
{
    Fit(10 + 64, 8);
    dump.SetData(Counting(16 * 100));
    dump.SetTopLine(10);
    // One notch moves one line here, so 240 goes up two lines from 10 to 8.
    Wheel(240);
    EXPECT_EQ(dump.TopLine(), 8);
    Wheel(-120);
    EXPECT_EQ(dump.TopLine(), 9);
    // Finer steps add up to a notch.
    Wheel(-60);
    EXPECT_EQ(dump.TopLine(), 9);
    Wheel(-60);
    EXPECT_EQ(dump.TopLine(), 10);
    EXPECT_EQ(dump.verticalScrollBar()->value(), 10);
    Wheel(120 * 50);
    EXPECT_EQ(dump.TopLine(), 0);
    Wheel(-120 * 500);
    EXPECT_EQ(dump.TopLine(), 99);
}

TEST_F(HexDumpTest, TheScrollBarMovesByLinesAndPages)
{
    Fit(10 + 64, 8);
    dump.SetData(Counting(16 * 100));
    QScrollBar *bar = dump.verticalScrollBar();
    // Each step starts where the one before it ended, so the order of the rows matters: a page of
    // 8 leads from 1 to 9 and later from 99 back to 91.
    const struct
    {
        QAbstractSlider::SliderAction action;
        int top;
    } steps[] = {
        {QAbstractSlider::SliderSingleStepAdd, 1},
        // A page is the visible lines (9, the last one cut off) less one.
        {QAbstractSlider::SliderPageStepAdd, 9},
        {QAbstractSlider::SliderSingleStepSub, 8},
        {QAbstractSlider::SliderToMaximum, 99},
        {QAbstractSlider::SliderPageStepSub, 91},
    };
    for (const auto &s : steps) {
        bar->triggerAction(s.action);
        EXPECT_EQ(dump.TopLine(), s.top);
    }
}

TEST_F(HexDumpTest, KeysMoveTheCurrentLineAndKeepItInView)
{
    Fit(10 + 64, 8);
    dump.SetData(Counting(16 * 100));
    ASSERT_EQ(dump.VisibleLines(), 9);
    dump.setFocus();
    const struct
    {
        Qt::Key key;
        int current;
        int top;
    } steps[] = {
        {Qt::Key_Down, 1, 0},
        // Below the last fully visible line (line 7 of 0 to 8): that line scrolls up to it.
        {Qt::Key_PageDown, 10, 3},
        {Qt::Key_Up, 9, 3},
        {Qt::Key_End, 99, 92},
        // Above the top line: it becomes the top line.
        {Qt::Key_PageUp, 90, 90},
        {Qt::Key_Home, 0, 0},
        {Qt::Key_Up, 0, 0},
    };
    for (const auto &s : steps) {
        QTest::keyClick(&dump, s.key);
        EXPECT_EQ(dump.CurrentLine(), s.current);
        EXPECT_EQ(dump.TopLine(), s.top);
    }
}

TEST_F(HexDumpTest, AClickPicksTheLineUnderTheMouse)
{
    Fit(10 + 64, 8);
    dump.SetData(Counting(16 * 100));
    dump.SetTopLine(20);
    QTest::mouseClick(dump.viewport(), Qt::LeftButton, {}, QPoint(30, 3 * dump.ItemHeight() + 2));
    EXPECT_EQ(dump.CurrentLine(), 23);
    EXPECT_TRUE(dump.hasFocus());
}

TEST_F(HexDumpTest, EmptyDataHasNoLinesAndKeysDoNothing)
{
    Fit(10 + 64, 8);
    dump.SetData({});
    EXPECT_EQ(dump.LineCount(), 0);
    EXPECT_EQ(dump.AddressText(0), QString());
    // With no lines there is no last line to go to; the current and top line must stay at 0 and
    // not turn negative.
    for (const Qt::Key key : {Qt::Key_End, Qt::Key_PageDown, Qt::Key_Down}) {
        QTest::keyClick(&dump, key);
        EXPECT_EQ(dump.CurrentLine(), 0);
        EXPECT_EQ(dump.TopLine(), 0);
    }
    Wheel(-240);
    EXPECT_EQ(dump.TopLine(), 0);
}

TEST_F(HexDumpTest, PaintsEachColumnInItsColourAndNothingBelowTheData)
{
    Fit(10 + 64, 6);
    dump.SetAddressColor(Qt::blue);
    dump.SetHexDataColor(Qt::black);
    dump.SetAnsiCharColor(Qt::red);
    // Full lines of 16 bytes make the column borders known: 10 cells of address, 16 * 3 = 48 of
    // hex digits, then 16 of characters from cell 58 on.
    dump.SetData(QByteArray(16 * 2, 'W'));
    const QImage image = dump.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int w = dump.ItemWidth();
    const int h = dump.ItemHeight();
    // Only pixels of exactly the given colour count, so blended edges of the glyphs are left out.
    // QRect's bottom and right are inclusive, hence the <= in both loops.
    const auto count = [&](QRect area, QColor color) {
        int found = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                found += image.pixelColor(x, y) == color;
        return found;
    };
    const QRect address(0, 0, 10 * w, 2 * h);
    const QRect hex(10 * w, 0, 48 * w, 2 * h);
    const QRect chars(58 * w, 0, 16 * w, 2 * h);
    EXPECT_GT(count(address, Qt::blue), 0);
    EXPECT_EQ(count(address, Qt::red), 0);
    EXPECT_GT(count(hex, Qt::black), 0);
    EXPECT_EQ(count(hex, Qt::blue), 0);
    EXPECT_GT(count(chars, Qt::red), 0);
    EXPECT_EQ(count(chars, Qt::black), 0);
    // Two of the six lines hold data; each pixel under them has to be plain white.
    const QRect below(0, 2 * h, image.width(), image.height() - 2 * h);
    EXPECT_EQ(count(below, Qt::white), below.width() * below.height());
}

TEST(HexDumpForm, TheAddressEditMovesTheAddressColumn)
{
    TFormHexDump form;
    const char record[] = "Druckmessung\x00\x01\x02\xff Speicherauszug";
    // The length is passed because the record contains a zero byte, at which a plain C string
    // would end; the - 1 drops the terminator.
    form.HexDump()->SetData(QByteArray(record, sizeof record - 1).repeated(6));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Hex Dump"));
    auto *edit = form.findChild<THexEdit *>(QStringLiteral("EditAddress"));
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    // Selecting the old text makes the typed digits replace it instead of being inserted. The
    // address is then checked without Enter or a change of focus, so it has to follow the typing.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("2A00"));
    EXPECT_EQ(form.HexDump()->Address(), 0x2A00);
    EXPECT_EQ(form.HexDump()->AddressText(0), QStringLiteral("00002A00:"));
    Keep(form, "HexDump");
}
