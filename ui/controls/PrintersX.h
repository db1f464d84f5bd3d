#pragma once

#include "foundation/base/Rects.h"

#include <QPoint>
#include <QPrinter>

// The printer with the page geometry that the page painter needs, in device pixels of the printer's
// resolution.
class TExtPrinter : public QPrinter
{
public:
    explicit TExtPrinter(PrinterMode mode = HighResolution);

    // The whole sheet.
    int PaperHeight() const;
    int PaperWidth() const;
    // Where the printable area starts on the sheet.
    int PaperLeft() const;
    int PaperTop() const;
    // Logical pixels per inch, horizontally and vertically.
    QPoint PixelsPerInch() const;
    // The printer prints in colour (not only in black or in grey).
    bool Color() const;
};

// The program's one printer, made on first use and deleted with the application object. Main thread
// only.
TExtPrinter &ExtPrinter();

// An A4 sheet (210 x 297 mm) in pixels of the resolution pixelsPerInch, from (0, 0). Raises ERangeError
// when a side does not fit an int.
TRect A4PageRect(const QPoint &pixelsPerInch);
