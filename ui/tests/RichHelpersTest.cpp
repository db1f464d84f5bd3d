/*
 * Tests the helpers around the rich text and form controls: reducing RTF to one line of plain
 * text, colour arithmetic, wrapping text to a pixel width and turning controls into property list
 * items. The RTF cases come from a table and run as one parameterised test, while the others call
 * the functions directly. The property test builds up a single list step by step, so its expected
 * indexes depend on the calls before.
 */
#include "foundation/base/PropList.h"
#include "richtext/RtfPlainText.h"
#include "ui/controls/ComCtrlsX.h"
#include "ui/controls/ExtCtrlsX.h"
#include "ui/controls/Form_Images.h"
#include "ui/controls/Rich.Frame.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLineEdit>
#include <QTableWidget>
#include <QTextEdit>

namespace {

struct TPlainCase
{
    // Becomes the end of the test's name, so it has to be unique in the table and consist of
    // letters and digits.
    const char *name;
    QString rtf;
    QString text;
};

class RtfToPlain : public testing::TestWithParam<TPlainCase>
{
};

TEST_P(RtfToPlain, GivesOneLine)
{
    EXPECT_EQ(RtfToPlainText(GetParam().rtf), GetParam().text);
}

const TPlainCase PlainCases[] = {
    {"Umlauts",
     QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil Segoe UI;}}\\f0\\fs20 Gr\\'fc\\'dfe\\par}"),
     QStringLiteral("Grüße")},
    {"Empty", QString(), QStringLiteral(" ")},
    // Every escape goes through the code page: "\'e9" no longer swallows the text up to the next blank.
    {"EveryHexEscape", QStringLiteral("{\\rtf1\\ansi caf\\'e9 au lait\\par}"),
     QStringLiteral("café au lait")},
    {"TheTextsCodePage", QStringLiteral("{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2}"),
     QStringLiteral("Привет")},
    {"ControlWordBeforeADecodedCharacter", QStringLiteral("{\\rtf1\\b\\'e9t\\'e9}"), QStringLiteral("été")},
    {"UnicodeWithFallback", QStringLiteral("{\\rtf1 \\u8364? und \\u946\\'3f}"), QStringLiteral("€ und β")},
    {"LineEndsAndSemicolons", QStringLiteral("{\\rtf1 a;b\r\nc}"), QStringLiteral("a b c")},
    // A font group that is never closed ends the removal and stays.
    {"UnclosedFontGroup", QStringLiteral("{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\f1 offen"),
     QStringLiteral("offen")},
};

INSTANTIATE_TEST_SUITE_P(Cases, RtfToPlain, testing::ValuesIn(PlainCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Colors, BlendWeightsAndLuminance)
{
    const QColor a(10, 200, 30), b(250, 20, 130);
    EXPECT_EQ(BlendColors(a, b, 0), a);
    EXPECT_EQ(BlendColors(a, b, 255), b);
    // 10 + 128 * 240 / 255 = 130.47 -> 130; 200 + 128 * -180 / 255 = 109.6 -> 110 (toward zero)
    EXPECT_EQ(BlendColors(a, b, 128), QColor(130, 110, 80));
    // The expected values fit the weights 0.299, 0.587 and 0.114 for red, green and blue: 65.18 +
    // 34.63 + 0.11 = 99.93, rounded to 100. Pure red gives 76.2 and so the grey 76.
    EXPECT_EQ(ColorLuminance(QColor(218, 59, 1)), 100);
    EXPECT_EQ(ColorLuminance(QColor(224, 224, 224)), 224);
    EXPECT_EQ(GrayColor(QColor(255, 0, 0)), QColor(76, 76, 76));
}

TEST(Colors, ShiftLuminanceKeepsHueAndNeverGoesNegative)
{
    EXPECT_EQ(ShiftLuminance(QColor(255, 255, 255), 0), QColor(255, 255, 255));
    // Shifts beyond either end stop at black or white instead of wrapping round.
    EXPECT_EQ(ShiftLuminance(QColor(0, 0, 0), -10), QColor(0, 0, 0));
    EXPECT_EQ(ShiftLuminance(QColor(100, 150, 200), -1000), QColor(0, 0, 0));
    const QColor lighter = ShiftLuminance(QColor(0, 0, 200), 40);
    // Blue reaches its limit of 255, and red and green rise by equal amounts, so the colour gets
    // lighter but stays blue.
    EXPECT_EQ(lighter, QColor(30, 30, 255));
    EXPECT_EQ(ShiftLuminance(QColor(255, 255, 255), 60), QColor(255, 255, 255));
}

TEST(Colors, TintBitmapLeavesTheTransparentColour)
{
    QImage image(2, 1, QImage::Format_RGB32);
    image.setPixelColor(0, 0, QColor(255, 0, 255));
    image.setPixelColor(1, 0, QColor(255, 255, 255));
    // The copy is taken before tinting, as TintBitmap changes the image it is given.
    QImage copy = image;
    // The pixel in the transparent colour is left out. White has the full luminance of 255 and
    // therefore takes the second tint colour unmixed.
    TintBitmap(image, QColor(255, 0, 255), QColor(0, 0, 0), QColor(0, 0, 200));
    EXPECT_EQ(image.pixelColor(0, 0), QColor(255, 0, 255));
    EXPECT_EQ(image.pixelColor(1, 0), QColor(0, 0, 200));
    // An invalid QColor means that no colour is transparent, so the magenta pixel is now tinted
    // too, mixed according to its luminance.
    TintBitmap(copy, QColor(), QColor(0, 0, 0), QColor(0, 0, 200));
    EXPECT_EQ(copy.pixelColor(0, 0),
              BlendColors(QColor(0, 0, 0), QColor(0, 0, 200), ColorLuminance(QColor(255, 0, 255))));
}

TEST(Colors, ReadOnlyEditsBelowAControlTakeTheColour)
{
    QWidget form;
    auto *readOnly = new QLineEdit(&form);
    readOnly->setReadOnly(true);
    auto *inner = new QWidget(&form);
    // This edit sits one level deeper, so the colouring has to go through all descendants and not
    // just the form's direct children.
    auto *deep = new QTextEdit(inner);
    deep->setReadOnly(true);
    auto *writable = new QLineEdit(&form);
    SetReadOnlyColor(&form, QColor(1, 2, 3));
    EXPECT_EQ(readOnly->palette().color(QPalette::Base), QColor(1, 2, 3));
    EXPECT_EQ(deep->palette().color(QPalette::Base), QColor(1, 2, 3));
    EXPECT_NE(writable->palette().color(QPalette::Base), QColor(1, 2, 3));
}

QStringList Wrapped(const QString &text, int width)
{
    QStringList lines;
    // The same fixed-width font is used in the test below, so widths can be given there as a
    // number of characters.
    WrapTextToList(text, width, QFontMetrics(QFont(QStringLiteral("Liberation Mono"), 10)), lines);
    return lines;
}

TEST(Wrapping, BreaksAtBlanksCutsLongWordsAndKeepsEmptyLines)
{
    const QFontMetrics metrics(QFont(QStringLiteral("Liberation Mono"), 10));
    const int ch = metrics.horizontalAdvance(u'x');
    // "eins zwei" has exactly nine characters, so a line that just fills the width is not broken.
    // The blank at the break is dropped.
    EXPECT_EQ(Wrapped(QStringLiteral("eins zwei drei"), ch * 9), (QStringList{"eins zwei", "drei"}));
    // Even a width smaller than one character puts one on each line, so wrapping still makes
    // progress.
    EXPECT_EQ(Wrapped(QStringLiteral("abc"), 1), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(Wrapped(QStringLiteral("a\r\n\r\nb"), ch * 20), (QStringList{"a", "", "b"}));
    // The 13 letters are cut into 5, 5 and 3. The next word starts a new line, although "aft"
    // leaves room for a part of it.
    EXPECT_EQ(Wrapped(QStringLiteral("Schliesskraft gemessen"), ch * 5),
              (QStringList{"Schli", "esskr", "aft", "gemes", "sen"}));
    EXPECT_TRUE(Wrapped(QString(), 100).isEmpty());
    // With another separator the break falls before it, and it is kept at the start of the next
    // line. "\Messungen" has ten characters and just fits.
    EXPECT_EQ(WrapText(QStringLiteral("C:\\Daten\\Messungen\\Tor"), ch * 10, metrics, u'\\'),
              QStringLiteral("C:\\Daten\r\n\\Messungen\r\n\\Tor"));
}

TEST(PropControls, LabelledControlsAndListsBecomeItems)
{
    QWidget form;
    TLabelEdit edit(&form);
    edit.EditLabel()->setText(QStringLiteral("Prüfer:"));
    edit.setText(QStringLiteral("Anna"));
    TPropList list;
    // The result is the index of the added item, or -1 when the control is empty and nothing is
    // added.
    EXPECT_EQ(AddEditProp(list, QStringLiteral("Tester"), edit), 0);
    edit.clear();
    EXPECT_EQ(AddEditProp(list, QStringLiteral("Leer"), edit), -1);

    TListView view(&form);
    view.setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Wert")});
    new QTreeWidgetItem(&view, {QStringLiteral("Kraft"), QStringLiteral("148 N")});
    new QTreeWidgetItem(&view, {QString(), QStringLiteral("ohne Namen")});
    new QTreeWidgetItem(&view, {QStringLiteral("Weg"), QStringLiteral("12 mm")});
    // The row without a name is skipped, so the two others become items 1 and 2, and the index of
    // the last one is returned. Each item holds a list of its own with one entry per column,
    // captioned with the column's header.
    EXPECT_EQ(AddListViewProps(list, QStringLiteral("Row"), {QStringLiteral("N"), QStringLiteral("V")}, view),
              2);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list[2].List()->Value(QStringLiteral("V")), QStringLiteral("12 mm"));
    EXPECT_EQ(list[2].List()->Find(QStringLiteral("N"))->Caption(), QStringLiteral("Name"));

    QTableWidget values(2, 2);
    values.setItem(0, 0, new QTableWidgetItem(QStringLiteral("Ort")));
    values.setItem(0, 1, new QTableWidgetItem(QStringLiteral("Halle 3")));
    values.setItem(1, 0, new QTableWidgetItem(QStringLiteral("Tor")));
    values.setItem(1, 1, new QTableWidgetItem(QStringLiteral("Nord")));
    // The names come from the caller, the captions from the first column and the values from the
    // second. The two rows follow as items 3 and 4; a table without rows adds nothing and gives
    // -1.
    EXPECT_EQ(AddValueListProps(list, {QStringLiteral("Place"), QStringLiteral("Gate")}, values), 4);
    EXPECT_EQ(list.Find(QStringLiteral("Gate"))->Caption(), QStringLiteral("Tor"));
    EXPECT_EQ(AddValueListProps(list, {}, QTableWidget(0, 2)), -1);
}

} // namespace
