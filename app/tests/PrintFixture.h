#pragma once

#include "app/paint/Paint.h"

#include <QImage>
#include <QString>

#include <functional>

// What the printing tests share: a painter whose pages the test draws, and the independent readers of
// its outputs (poppler's pdftotext, pdftoppm and pdfinfo).
namespace PrintFixture {

// A painter that draws each page with Draw; the drawing operations are open to the test.
class TTestPage : public TPainter
{
public:
    using TPainter::Canvas;
    using TPainter::Cell;
    using TPainter::CellBack;
    using TPainter::CellText;
    using TPainter::ChartBox;
    using TPainter::FontHeight;
    using TPainter::HLine;
    using TPainter::LogoBox;
    using TPainter::RichTextBox;
    using TPainter::SetFontName;
    using TPainter::TextAt;
    using TPainter::TextPath;
    using TPainter::TextWidthUnits;
    using TPainter::TPainter;

    std::function<void(TTestPage &page, int number)> Draw;
    void SetPages(int pages) { FPages = pages; }
    void SetCaption(const QString &caption) { FCaption = caption; }
    void SetPageOffs(int units) { FPageOffs = units; }
    void SetNoColor(bool on) { FNoColor = on; }
    const QString &Bemerkung() const { return FBemerkung; }
    const QString &PlainText() const { return FPlainText; }
    const QString &Fehler() const { return FFehler; }

protected:
    void PaintHeader() override
    {
        if (Draw)
            Draw(*this, FPage);
    }
};

// The text of a PDF as pdftotext reads it (its layout kept); empty when it cannot.
QString PdfText(const QString &fileName, int page = 0);
// A page of a PDF (counted from 1) as poppler's pdftoppm draws it at dpi; null when it cannot.
QImage PdfPage(const QString &fileName, int dpi, int page = 1);
// A line of pdfinfo's answer ("Pages", "Page size", "Title" ...), without the name.
QString PdfInfo(const QString &fileName, const QString &name);

// Pixels of rect in the colour (within tolerance of red, green and blue together).
int CountPixels(const QImage &image, const QRect &rect, const QColor &color, int tolerance = 0);

} // namespace PrintFixture
