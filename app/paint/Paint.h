#pragma once

#include "foundation/base/PropList.h"
#include "foundation/base/Rects.h"
#include "measurement/Rule.Types.h"

#include <QColor>
#include <QImage>
#include <QPicture>
#include <QPoint>
#include <QString>

#include <memory>

class QPagedPaintDevice;
class QPainter;
class QPrinter;
class TChart;
class TOptions;
class TResults;

// The drawing engine of printed protocols and reports. A page is a model of 1000 x 1000 units laid over
// the page rectangle (horizontal and vertical units differ in size); descendants draw it in PaintHeader
// with the operations below, and the same page code goes to the printer, the print preview (one
// picture per page), a PDF file at 600 dpi, an EMF file at 300 dpi and pictures at 150 dpi. Files are
// one continuous sheet, FPageOffs vertical units longer than one page; printer, preview and PDF go page
// by page.
//
// Pen widths are in 1/300 inch plus one device pixel each: PenWidth(n) = n + n x dpi / 300 pixels.
// Font heights are the font's cell height in vertical units. Fonts the pages name that Linux lacks are
// drawn in metric-compatible free fonts.
//
// The owner fills PropList, hands the painter to one output after the other and frees it. The options
// (margins, fold mark, the tester's lines and logo) may be nullptr: no margins, no mark, no address
// block. Main thread only.
class TPainter
{
public:
    explicit TPainter(const TOptions *options = nullptr);
    virtual ~TPainter();
    TPainter(const TPainter &) = delete;
    TPainter &operator=(const TPainter &) = delete;

    int Pages() const { return FPages; }
    const TOptions *Options() const { return FOptions; }
    TPropList &PropList() const { return *FPropList; }
    const QString &Caption() const { return FCaption; }
    const QString &Law() const { return FLaw; }

    // The outputs. Print and Preview use the program's printer (ExtPrinter) and fall back to an A4
    // page at 600 dpi when it has no usable page; the file exports raise EMorvellant when the file
    // cannot be written.
    void Print();
    void Print(QPrinter &printer);
    void Preview();
    // Page page as the preview shows it: the sheet with its outline, the page at the printable area's
    // offset. The picture's coordinates are the sheet's device pixels.
    void GetPreview(QPicture &picture, int page);
    QSize PaperSize() const { return {FPaperRect.Right, FPaperRect.Bottom}; }
    void ExportPdf(const QString &fileName);
    void ExportEmf(const QString &fileName);
    void ExportBmp(const QString &fileName);
    void ExportJpg(const QString &fileName);
    void ExportPng(const QString &fileName);
    // The continuous sheet at 150 dpi, as the picture exports save it.
    QImage RenderBitmap();
    // The same drawn into image, which is made anew only when its size or format differ: a caller that
    // draws the sheet again and again keeps its pixels.
    void RenderBitmap(QImage &image);
    // The page as a CSV file; a painter without a table raises EMorvellant "nicht implementiert".
    virtual void ExportCsv(const QString &fileName);

    // Makes this painter draw into another painter's environment (canvas, page rectangle, resolution,
    // colour, page offset, property list, remarks) until ResDrawEnv.
    void SetDrawEnv(TPainter &host);
    void ResDrawEnv();
    // Moves the page rectangle down by the page offset: the next page of a continuous sheet.
    void MovePage();
    // Paints this painter's page into the host's environment, moved down by the page offset when asked
    // (a page of a report that stacks pages); the environment is given back on every path.
    void PaintHosted(TPainter &host, bool movePage);

    // Page geometry as the current output has it, device pixels.
    const TRect &PageRect() const { return FPageRect; }
    const TRect &PrintRect() const { return FPrintRect; }
    QPoint Resolution() const { return FResol; }
    bool Paging() const { return FPaging; }
    int PageOffs() const { return FPageOffs; }

    // The page model.
    int ScaleX(int units) const;
    int ScaleY(int units) const;
    int PosX(int units) const { return FPageRect.Left + ScaleX(units); }
    int PosY(int units) const { return FPageRect.Top + ScaleY(units); }
    int UnitsX(int pixels) const;
    QRect UnitRect(int x1, int y1, int x2, int y2) const;
    QRect UnitBounds(int x, int y, int w, int h) const { return UnitRect(x, y, x + w, y + h); }
    int PenWidth(int width) const;

    // Page set-ups, public for the outputs' callers and the tests.
    void SetupFixed(int dpi);
    void MarginPageRect();
    void BorderPageRect();
    void Prepare();

protected:
    // Paints page FPage.
    virtual void PaintHeader() = 0;

    // Drawing operations: positions in units, the current font and colour.
    QPainter &Canvas() const;
    void FontHeight(int height);
    void SetBold(bool on);
    void SetUnderline(bool on);
    void SetFontName(const QString &name);
    void SetTextColor(const QColor &color);
    void TextAt(int x, int y, const QString &text);
    void TextRight(int x, int y, const QString &text);
    void TextCenter(int x1, int x2, int y, const QString &text);
    void TextInBox(int x1, int y1, int x2, int y2, const QString &text);
    void TextAbove(int x, int y, const QString &text);
    void TextAboveRight(int x, int y, const QString &text);
    void TextCenterAbove(int x1, int x2, int y, const QString &text);
    void TextVertical(int x1, int y1, int x2, int y2, const QString &text);
    void TextClip(int x1, int y1, int x2, int y2, const QString &text);
    void TextPath(int x1, int y1, int x2, int y2, const QString &text);
    void TextWrap(int x1, int y1, int x2, int y2, const QString &text, int maxLines);
    void Cell(int x1, int y1, int x2, int y2, int dx, int dy, int kind, const QString &text);
    void CellAt(int x, int y, int w, int h, int dx, int dy, int kind, const QString &text);
    void CellCenter(int x1, int y1, int x2, int y2, int dy, int kind, const QString &text);
    void CellCenterAt(int x, int y, int w, int h, int dy, int kind, const QString &text);
    void ResultCell(const TResults &results, int col, int row, int x, int y, int w, int h, int dx, int dy);
    void HLine(int x1, int x2, int y, int width);
    void VLine(int x, int y1, int y2, int width);
    void Frame(int x1, int y1, int x2, int y2, int width);
    void SetLineColor(const QColor &color);
    void ChartBox(int x1, int y1, int x2, int y2, TChart &chart);
    void ChartBoxPlain(int x1, int y1, int x2, int y2, TChart &chart);
    void RichTextBox(int x1, int y1, int x2, int y2, const QString &text);
    void LogoBox(int x1, int y1, int x2, int y2);
    void ResPicture(int x1, int y1, int x2, int y2, const QString &name);
    // The text colour and background of a table cell of kind 0 (heading) to 4 (failed final value).
    QColor CellText(int kind) const;
    QColor CellBack(int kind) const;
    // Width of text in the current font, in units.
    int TextWidthUnits(const QString &text) const;

    const TOptions *FOptions;
    int FPages = 1;
    int FPage = 0;
    bool FPaging = true;
    bool FNoColor = false;
    int FPageOffs = 0;
    QString FCaption;
    QString FLaw;
    TValid FValid = fUndef;
    QString FBemerkung;
    QString FPlainText;
    QString FFehler;

private:
    void SetupPrinter(QPrinter &printer);
    void PaintPage();
    // Every page onto a device that pages (printer, PDF); failure is the message when it cannot be
    // painted on.
    void PaintPages(QPagedPaintDevice &device, const QString &failure);
    void BeginPage();
    void AddRenderInfos();
    void DrawPicture(const QImage &picture, const TRect &into);
    void SaveImage(const QString &fileName, const char *format);
    QPoint TextSize(const QString &text) const;
    void DrawText(int x, int y, const QString &text);
    void SetPen(int width);

    TRect FPaperRect;
    QPoint FPaperOffset;
    TRect FPrintRect;
    TRect FPageRect;
    QPoint FResol{600, 600};
    bool FBackground = false;
    // The page is a printer's sheet (print and its preview), with the printer's unprintable border.
    bool FOnPrinter = false;
    QPainter *FCanvas = nullptr;
    bool FPrepared = false;
    std::unique_ptr<TPropList> FOwnPropList;
    TPropList *FPropList;
    QColor FLineColor = Qt::black;
};

// A * B / C rounded half away from zero, as page layouts compute; 0 for C = 0.
int MulDiv(int a, int b, int c);
