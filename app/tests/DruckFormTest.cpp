/*
 * Drives the print preview as a user would, with buttons, page bar, mouse wheel and right click,
 * and checks the page shown, the size of its image and the scroll position. Pages() supplies a
 * painter with numbered pages, and the form shows them either fitted to the window or zoomed. Page
 * indexes count from 0 while the label counts from 1. The geometry is valid once the window is
 * exposed, so those tests wait for that first. The print tests run the preview modally and
 * therefore queue their button press before opening it.
 */
#include "app/paint/DruckForm.h"
#include "app/tests/PrintFixture.h"
#include "testsupport/WaitFor.h"
#include "ui/controls/PrintersX.h"
#include "ui/tests/Screenshot.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using PrintFixture::PdfInfo;
using PrintFixture::TTestPage;

namespace {

// A painter of pages pages, set up as the preview finds it: A4 at 600 dpi with margins of 0.
std::unique_ptr<TTestPage> Pages(int pages)
{
    auto painter = std::make_unique<TTestPage>();
    painter->SetPages(pages);
    painter->SetupFixed(600);
    painter->MarginPageRect();
    // The number counts from 0, hence the + 1 in the text. The painter comes in as an argument and
    // nothing is captured, so the function does not depend on the pointer that is returned.
    painter->Draw = [](TTestPage &p, int number) {
        p.FontHeight(40);
        p.TextAt(100, 100, QStringLiteral("Seite %1").arg(number + 1));
        p.HLine(0, 1000, 500, 4);
    };
    return painter;
}

QString PageText(const TFormDruck &form)
{
    return form.findChild<QLabel *>(QStringLiteral("StatusPage"))->text();
}

// Gives null for an unknown name, and the callers use the result unchecked, so the name must match
// the object name in the form.
QPushButton *Button(const TFormDruck &form, const char *name)
{
    return form.findChild<QPushButton *>(QString::fromLatin1(name));
}

// Sends a wheel event directly to target and returns after it was handled. The position is
// relative to target; a delta of 120 is one notch, positive when the wheel turns away from the
// user.
void Wheel(QWidget *target, QPoint position, int delta, Qt::KeyboardModifiers modifiers)
{
    QWheelEvent event(position, target->mapToGlobal(position), QPoint(), QPoint(0, delta), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

TEST(DruckForm, OnePageShowsNoPageBarAndNoPageButtons)
{
    auto painter = Pages(1);
    // The second argument is the zoom width from the options; 0 means that none is set.
    TFormDruck form(*painter, 0);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Druckvorschau"));
    EXPECT_EQ(PageText(form), QStringLiteral("Seite 1 von 1"));
    EXPECT_FALSE(form.findChild<QScrollBar *>(QStringLiteral("ScrollBar"))->isVisible());
    EXPECT_FALSE(Button(form, "Prev")->isVisible());
    EXPECT_FALSE(Button(form, "Next")->isVisible());
    // Fitted: the sheet's proportions, 8 pixels from the edge that limits it.
    const QRect image = form.ImageGeometry();
    // A4 at 600 dpi: 210 mm / 25.4 * 600 gives 4961 dots and 297 mm gives 7016. The tolerance
    // absorbs the rounding to whole pixels.
    EXPECT_NEAR(double(image.height()) / image.width(), 7016.0 / 4961.0, 0.01);
    const QSize room = form.ScrollBox()->viewport()->size();
    // Whichever direction limits the fit has the 8 pixel margin; the other one has at least as
    // much room, so one match is enough.
    EXPECT_TRUE(image.top() == 8 || image.left() == 8);
    EXPECT_LE(image.bottom(), room.height() - 8);
    Keep(form, "Druckvorschau-1");
}

TEST(DruckForm, PagesTurnWithButtonsBarAndWheelAndAlwaysFit)
{
    auto painter = Pages(3);
    TFormDruck form(*painter, 700);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    auto *bar = form.findChild<QScrollBar *>(QStringLiteral("ScrollBar"));
    EXPECT_TRUE(bar->isVisible());
    EXPECT_FALSE(Button(form, "Prev")->isEnabled());
    QTest::mouseClick(Button(form, "Next"), Qt::LeftButton);
    EXPECT_EQ(form.Page(), 1);
    EXPECT_EQ(PageText(form), QStringLiteral("Seite 2 von 3"));
    EXPECT_TRUE(Button(form, "Prev")->isEnabled());
    form.ZoomClick();
    ASSERT_TRUE(form.Zooming());
    EXPECT_EQ(form.ImageGeometry().width(), 700) << "the zoom option";
    EXPECT_FALSE(bar->isVisible()) << "no page bar in the zoom view";
    // The bar is hidden in the zoom view, but its value still turns the page. The value 2 is the
    // third and last page, so Next is disabled afterwards.
    bar->setValue(2);
    EXPECT_EQ(form.Page(), 2);
    EXPECT_FALSE(form.Zooming()) << "a new page is fitted";
    EXPECT_FALSE(Button(form, "Next")->isEnabled());
    // The wheel in the fit view: towards the user the previous page, away the next; the bar stops at
    // its ends.
    QWidget *viewport = form.ScrollBox()->viewport();
    // On the last page a delta of -120 asks for a page beyond index 2 and changes nothing; +120
    // then goes back to index 1.
    Wheel(viewport, QPoint(20, 20), -120, Qt::NoModifier);
    EXPECT_EQ(form.Page(), 2);
    Wheel(viewport, QPoint(20, 20), 120, Qt::NoModifier);
    EXPECT_EQ(form.Page(), 1);
    Keep(form, "Druckvorschau-2");
}

TEST(DruckForm, FirstZoomWithoutOptionTakesTheScreenWidth)
{
    auto painter = Pages(1);
    TFormDruck form(*painter, 0);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.ZoomClick();
    // On a screen 1920 pixels wide the first zoom is 1888 wide.
    EXPECT_EQ(form.ZoomWidth(), form.screen()->geometry().width() - 32);
    QTest::mouseClick(form.findChild<QWidget *>(QStringLiteral("Image")), Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_FALSE(form.Zooming()) << "the right button fits again";
}

TEST(DruckForm, ShiftWheelZoomsAtThePointOfThePageUnderTheMouse)
{
    auto painter = Pages(1);
    TFormDruck form(*painter, 0);
    // A small window keeps the fitted page small enough that one notch already makes it larger
    // than the view.
    form.resize(500, 700);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Taken before zooming, because the expected width and scroll position are worked out from the
    // fitted image.
    const QRect before = form.ImageGeometry();
    // The mouse over the lower right quarter of the page.
    const QPoint onImage(before.width() * 3 / 4, before.height() * 3 / 4);
    QWidget *viewport = form.ScrollBox()->viewport();
    Wheel(viewport, before.topLeft() + onImage, 120, Qt::ShiftModifier);
    ASSERT_TRUE(form.Zooming());
    // Whole-number arithmetic: a fitted width of 400 grows by 400 * 120 / 1000 = 48 to 448.
    EXPECT_EQ(form.ZoomWidth(), before.width() + before.width() * 120 / 1000) << "12 % per notch";
    const QRect after = form.ImageGeometry();
    // The point under the mouse is scaled with the image and then moved to the middle of the
    // scroll box. With the widths 400 and 448 the point 300 becomes 336; in a box 500 wide the
    // scroll position is 336 - 250 = 86.
    const int expectedX = onImage.x() * after.width() / before.width() - form.ScrollBox()->width() / 2;
    const int expectedY = onImage.y() * after.height() / before.height() - form.ScrollBox()->height() / 2;
    QScrollBar *h = form.ScrollBox()->horizontalScrollBar();
    QScrollBar *v = form.ScrollBox()->verticalScrollBar();
    // A scroll bar cannot leave its range, so near the edge of the page the point stays off the
    // middle.
    EXPECT_EQ(h->value(), std::clamp(expectedX, 0, h->maximum()));
    EXPECT_EQ(v->value(), std::clamp(expectedY, 0, v->maximum()));
    EXPECT_GT(v->value(), 0) << "towards the lower part of the page";
    EXPECT_TRUE(WaitFor([&] { return v->isVisible() && h->isVisible(); }))
        << "the page is larger than the view";
    // In the zoom view the wheel scrolls; with Shift it zooms further.
    const int top = v->value();
    Wheel(viewport, QPoint(10, 10), -120, Qt::NoModifier);
    // One notch without Shift scrolls by 60 pixels, or less when the end of the page is nearer.
    EXPECT_EQ(v->value(), std::min(top + 60, v->maximum()));
    Wheel(viewport, QPoint(10, 10), 120, Qt::ShiftModifier);
    EXPECT_GT(form.ImageGeometry().width(), after.width());
    QApplication::processEvents();
    Keep(form, "Druckvorschau-Zoom");
}

class DruckFormPrintTest : public testing::Test
{
protected:
    QTemporaryDir dir;
    // Built from dir, which therefore has to be declared before it.
    QString file = dir.filePath(QStringLiteral("Gedruckt.pdf"));
    void SetUp() override
    {
        // The shared printer writes a PDF into the temporary folder, so the test needs no real
        // printer and can count the pages.
        ExtPrinter().setOutputFormat(QPrinter::PdfFormat);
        ExtPrinter().setOutputFileName(file);
    }
    // Presses the button of the preview once it runs.
    static void Press(const char *name)
    {
        // Preview does not return while its window is open, so the press is queued beforehand and
        // runs in the event loop of the window. The lambda keeps just the pointer to the name, so
        // callers pass string literals.
        QTimer::singleShot(0, [name] {
            ASSERT_TRUE(
                WaitFor([] { return qobject_cast<TFormDruck *>(QApplication::activeModalWidget()); }));
            Button(*qobject_cast<TFormDruck *>(QApplication::activeModalWidget()), name)->click();
        });
    }
};

TEST_F(DruckFormPrintTest, PrintButtonPrintsEveryPageAndCloseNothing)
{
    auto painter = Pages(2);
    // Close comes first: after a print the file would exist and could no longer show that closing
    // prints nothing.
    Press("Close");
    TFormDruck::Preview(*painter);
    EXPECT_FALSE(QFile::exists(file));
    Press("Print");
    TFormDruck::Preview(*painter);
    EXPECT_EQ(PdfInfo(file, QStringLiteral("Pages")), QStringLiteral("2"));
}

} // namespace
