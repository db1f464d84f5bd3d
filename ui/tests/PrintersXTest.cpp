/*
 * Checks the conversion of paper sizes into device pixels, first for a plain A4 rectangle and then
 * for a printer with a set page layout, and that ExtPrinter() hands out one shared object.
 */
#include "ui/controls/PrintersX.h"
#include "foundation/base/Exceptions.h"
#include "testsupport/Caught.h"

#include <gtest/gtest.h>

#include <QPageLayout>
#include <QPageSize>

namespace {

TEST(A4PageRect, AnA4SheetInPixelsOfTheResolution)
{
    const struct
    {
        QPoint dpi;
        TRect rect;
    } cases[] = {{{600, 600}, {0, 0, 4961, 7016}},
                 {{96, 96}, {0, 0, 794, 1123}},
                 {{300, 150}, {0, 0, 2480, 1754}},
                 {{0, 0}, {0, 0, 0, 0}}};
    for (const auto &c : cases)
        EXPECT_EQ(A4PageRect(c.dpi), c.rect) << c.dpi.x() << " x " << c.dpi.y();
}

TEST(A4PageRect, ASideBeyondTheIntRangeRaisesTheRangeError)
{
    // The width would be about 2.48 billion pixels, above the largest int; below, the height falls
    // under the smallest one. The other side is valid each time, so both are checked.
    Caught<ERangeError>([] { A4PageRect({300000000, 96}); });
    Caught<ERangeError>([] { A4PageRect({96, -200000000}); });
}

// A PDF printer stands in for a device: its page geometry is known exactly.
TEST(ExtPrinter, PageGeometryInDevicePixels)
{
    TExtPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setResolution(600);
    // A sheet of 600 x 800 points (1/72 inch) with margins of 36 and 72 points.
    printer.setPageLayout(QPageLayout(QPageSize(QSizeF(600, 800), QPageSize::Point), QPageLayout::Portrait,
                                      QMarginsF(36, 72, 36, 72), QPageLayout::Point));
    EXPECT_EQ(printer.PixelsPerInch(), QPoint(600, 600));
    // 600 points are 600 / 72 * 600 = 5000 pixels; 800 points give 6666.7, rounded to 6667. The
    // margins of 36 and 72 points become 300 and 600.
    EXPECT_EQ(printer.PaperWidth(), 5000);
    EXPECT_EQ(printer.PaperHeight(), 6667);
    EXPECT_EQ(printer.PaperLeft(), 300);
    EXPECT_EQ(printer.PaperTop(), 600);

    printer.setColorMode(QPrinter::Color);
    EXPECT_TRUE(printer.Color());
    printer.setColorMode(QPrinter::GrayScale);
    EXPECT_FALSE(printer.Color()) << "a monochrome printer";
}

TEST(ExtPrinter, OneForTheWholeProgram)
{
    EXPECT_EQ(&ExtPrinter(), &ExtPrinter());
}

} // namespace
