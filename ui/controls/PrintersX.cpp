/*
 * Reads the sheet and its printable area from Qt's printer rectangles and hands out one shared
 * printer, held in TheExtPrinter. The first call of ExtPrinter creates it and registers its
 * deletion with the application object.
 */
#include "ui/controls/PrintersX.h"

#include "foundation/base/Numerics.h"

#include <QCoreApplication>

namespace {

// Inches of an A4 sheet's width and height.
constexpr double A4WidthInch = 8.267716535433070866;
constexpr double A4HeightInch = 11.6929133858267716535;

TExtPrinter *TheExtPrinter = nullptr;

} // namespace

TExtPrinter::TExtPrinter(PrinterMode mode) : QPrinter(mode)
{}

int TExtPrinter::PaperHeight() const
{
    return paperRect(DevicePixel).toRect().height();
}

int TExtPrinter::PaperWidth() const
{
    return paperRect(DevicePixel).toRect().width();
}

int TExtPrinter::PaperLeft() const
{
    return pageRect(DevicePixel).toRect().left();
}

int TExtPrinter::PaperTop() const
{
    return pageRect(DevicePixel).toRect().top();
}

QPoint TExtPrinter::PixelsPerInch() const
{
    return {logicalDpiX(), logicalDpiY()};
}

bool TExtPrinter::Color() const
{
    return colorMode() == QPrinter::Color;
}

TExtPrinter &ExtPrinter()
{
    if (!TheExtPrinter) {
        TheExtPrinter = new TExtPrinter();
        // A printer must go before the application object, whose print support it uses.
        qAddPostRoutine([] {
            delete TheExtPrinter;
            // With the pointer back at null, a later call would make a new printer instead of
            // returning the deleted one.
            TheExtPrinter = nullptr;
        });
    }
    return *TheExtPrinter;
}

TRect A4PageRect(const QPoint &pixelsPerInch)
{
    // At 600 pixels per inch the sides are 4960.63 and 7015.75 before rounding.
    return {0, 0, Round<int>(pixelsPerInch.x() * A4WidthInch), Round<int>(pixelsPerInch.y() * A4HeightInch)};
}
