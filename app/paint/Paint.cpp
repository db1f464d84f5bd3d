/*
 * Draws pages in a grid of 1000 by 1000 units onto a printer, a preview picture, a PDF, an EMF or
 * a bitmap. An output first runs Prepare, then sets resolution and print area, then the page
 * rectangle, and then lends its QPainter to FCanvas while PaintPage runs; the drawing methods work
 * only during that time. PaintPage resets the canvas and calls PaintHeader, where the descendant
 * draws. One painter can also draw on another's canvas through PaintHosted. Unit conversions
 * depend on FPageRect, so it must be set before anything is scaled.
 */
#include "app/paint/Paint.h"

#include "app/charts/Chart.View.h"
#include "app/options/Unit_Options.h"
#include "app/paint/DruckForm.h"
#include "foundation/base/CodePage.h"
#include "foundation/base/DebugFlags.h"
#include "foundation/base/Global.h"
#include "foundation/base/PathUtils.h"
#include "foundation/base/SaveWhole.h"
#include "measurement/Rule.Result.h"
#include "richtext/RtfReader.h"
#include "ui/controls/PrintersX.h"
#include "ui/controls/Rich.Frame.h"
#include "uicore/emf/EmfPaintEngine.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QTextDocument>

#include <cstdlib>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("Paint", text);
}

const QString PageFontName = QStringLiteral("Segoe UI");

// The pages name fonts of another platform; these free fonts have the same metrics (or, for the one
// without such a twin, the nearest widths).
void SubstitutePageFonts()
{
    // The substitutions belong to the whole application, so the static's initialiser enters them
    // once, however many painters are created.
    static const bool done = [] {
        QFont::insertSubstitutions(QStringLiteral("Arial"), {QStringLiteral("Liberation Sans")});
        QFont::insertSubstitutions(PageFontName,
                                   {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
        return true;
    }();
    (void)done;
}

int ScreenDpi()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? qRound(screen->logicalDotsPerInch()) : 96;
}

QRect ToQRect(const TRect &r)
{
    // Right and Bottom lie just outside a TRect, while a QRect built from two points includes the
    // second one. Left 0 and Right 100 must give a width of 100, hence the minus 1.
    return {QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1)};
}

TRect FromQRect(const QRect &r)
{
    // QRect::right() is left + width - 1, so the outer edge is computed from the width instead.
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// Clears the borrowed canvas when an output ends, however it ends.
class TCanvasScope
{
public:
    TCanvasScope(QPainter *&canvas, QPainter &painter) : FCanvas(canvas) { FCanvas = &painter; }
    ~TCanvasScope() { FCanvas = nullptr; }
    // A copy would clear the canvas when it dies, while the first scope still needs it.
    TCanvasScope(const TCanvasScope &) = delete;
    TCanvasScope &operator=(const TCanvasScope &) = delete;

private:
    QPainter *&FCanvas;
};

// The message shows the bare file name; the cause, if there is one, travels along as the inner
// exception.
[[noreturn]] void RaiseCannotCreate(const QString &fileName, std::exception_ptr inner = nullptr)
{
    throw EMorvellant(tr("Die Datei \"%1\" kann nicht erstellt werden").arg(QFileInfo(fileName).fileName()),
                      inner);
}

} // namespace

// Computes a * b / c through 64 bits, so the product cannot overflow, and rounds halves away from
// zero: 7 * 5 / 10 gives 4 and -7 * 5 / 10 gives -4. A zero divisor gives 0, so an empty page
// rectangle does not crash the conversions.
int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return 0;
    const long long product = static_cast<long long>(a) * b;
    const long long half = std::llabs(static_cast<long long>(c)) / 2;
    // Works on absolute values and puts the sign back afterwards, because adding half to a
    // negative product would round it towards zero.
    const long long rounded = (product >= 0) == (c > 0) ? (std::llabs(product) + half) / std::llabs(c)
                                                        : -((std::llabs(product) + half) / std::llabs(c));
    return static_cast<int>(rounded);
}

TPainter::TPainter(const TOptions *options)
    : FOptions(options), FOwnPropList(std::make_unique<TPropList>()), FPropList(FOwnPropList.get())
{
    SubstitutePageFonts();
    // Gives the geometry usable values from the start, so units can be converted before an output
    // has chosen its own resolution.
    SetupFixed(600);
    FPageRect = FPrintRect;
}

TPainter::~TPainter() = default;

int TPainter::ScaleX(int units) const
{
    // On a page 2000 pixels wide, 250 units are 500 pixels.
    return MulDiv(FPageRect.Right - FPageRect.Left, units, 1000);
}

int TPainter::ScaleY(int units) const
{
    return MulDiv(FPageRect.Bottom - FPageRect.Top, units, 1000);
}

int TPainter::UnitsX(int pixels) const
{
    return MulDiv(pixels, 1000, FPageRect.Right - FPageRect.Left);
}

QRect TPainter::UnitRect(int x1, int y1, int x2, int y2) const
{
    // Each edge is converted by itself rather than as a start plus a scaled width, so neighbouring
    // boxes that name the same unit meet at the same pixel without a rounding gap.
    return ToQRect({PosX(x1), PosY(y1), PosX(x2), PosY(y2)});
}

int TPainter::PenWidth(int width) const
{
    // Lines get thicker with the resolution but keep a minimum: width 2 is 3 pixels at 150 dpi and
    // 6 at 600 dpi.
    return width + MulDiv(width, FResol.x(), 300);
}

// Sets up a sheet without an unprintable border. FPageRect is left alone, so the caller has to set
// it afterwards.
void TPainter::SetupFixed(int dpi)
{
    FResol = {dpi, dpi};
    FPaperRect = A4PageRect(FResol);
    FPrintRect = FPaperRect;
    FPaperOffset = {0, 0};
    FNoColor = false;
    FOnPrinter = false;
}

void TPainter::SetupPrinter(QPrinter &printer)
{
    const QPoint dpi(printer.logicalDpiX(), printer.logicalDpiY());
    const QRect page = printer.pageRect(QPrinter::DevicePixel).toRect();
    const QRect paper = printer.paperRect(QPrinter::DevicePixel).toRect();
    // A printer that reports no usable size is replaced by the fixed sheet, which also leaves
    // FOnPrinter false.
    if (dpi.x() <= 0 || dpi.y() <= 0 || page.isEmpty() || paper.isEmpty()) {
        SetupFixed(600);
        return;
    }
    FResol = dpi;
    FPaperRect = {0, 0, paper.width(), paper.height()};
    FPrintRect = {0, 0, page.width(), page.height()};
    // The printable area starts at 0, 0 in the printer's coordinates; the offset keeps its place
    // on the paper, which the preview needs.
    FPaperOffset = page.topLeft();
    FNoColor = printer.colorMode() != QPrinter::Color;
    FOnPrinter = true;
}

void TPainter::MarginPageRect()
{
    const int w = FPrintRect.Right - FPrintRect.Left;
    const int h = FPrintRect.Bottom - FPrintRect.Top;
    const TRect margin = FOptions ? FOptions->Margin : TRect();
    // The margins are percentages of the print area. With a width of 1000 pixels and 5 on both
    // sides, the page runs from 53 to 947.
    FPageRect = {MulDiv(w, margin.Left, 100) + 3, MulDiv(h, margin.Top, 100) + 3,
                 MulDiv(w, 100 - margin.Right, 100) - 3, MulDiv(h, 100 - margin.Bottom, 100) - 3};
}

void TPainter::BorderPageRect()
{
    // The border is 5 mm on each side, which is 59 pixels at 300 dpi.
    const int dx = qRound(FResol.x() * 5 / 25.4);
    const int dy = qRound(FResol.y() * 5 / 25.4);
    FPageRect = InflateRectXY(FPrintRect, -dx, -dy);
}

void TPainter::MovePage()
{
    // Moves the rectangle without changing its size, so the scale of the units stays the same. A
    // second call would move it further; PaintHosted copies the host's rectangle anew before each
    // move.
    FPageRect = OffsetRectBy(FPageRect, 0, ScaleY(FPageOffs));
}

// Takes the rule, the notes and the error text out of the property list, so they are not listed
// among the properties. It must work only once: the entries are gone afterwards, and a second pass
// would look for them in vain.
void TPainter::Prepare()
{
    if (FPrepared)
        return;
    FPrepared = true;
    FLaw = FPropList->Remove(QStringLiteral("Rule"));
    FBemerkung = FPropList->Remove(QStringLiteral("Note"));
    FPlainText = FPropList->Remove(QStringLiteral("PlainNote"));
    FFehler = FPropList->Remove(QStringLiteral("Error"));
    FPropList->Remove(QStringLiteral("Note"));
    FPropList->Remove(QStringLiteral("PlainNote"));
}

// Borrows the host's canvas, geometry, properties and notes for one page. FOnPrinter is not taken
// over, so the punch mark is left to the host's own BeginPage.
void TPainter::SetDrawEnv(TPainter &host)
{
    FCanvas = host.FCanvas;
    FPageRect = host.FPageRect;
    FPrintRect = host.FPrintRect;
    FResol = host.FResol;
    FNoColor = host.FNoColor;
    FPageOffs = host.FPageOffs;
    FPaging = host.FPaging;
    FPropList = host.FPropList;
    // The own list goes only after FPropList points to the host's, so the pointer does not refer
    // to a deleted list.
    FOwnPropList.reset();
    FBemerkung = host.FBemerkung;
    FPlainText = host.FPlainText;
}

// Lets go of what belongs to the host, so no pointer into it outlives the call, and starts again
// with an empty list of its own.
void TPainter::ResDrawEnv()
{
    FCanvas = nullptr;
    FOwnPropList = std::make_unique<TPropList>();
    FPropList = FOwnPropList.get();
}

// Draws this painter's page on the host's canvas. Prepare is not called, since the host's notes
// have been copied. The environment is given back on an exception too, before it is passed on.
void TPainter::PaintHosted(TPainter &host, bool movePage)
{
    SetDrawEnv(host);
    try {
        if (movePage)
            MovePage();
        PaintPage();
    } catch (...) {
        ResDrawEnv();
        throw;
    }
    ResDrawEnv();
}

void TPainter::Print()
{
    Print(ExtPrinter());
}

void TPainter::Print(QPrinter &printer)
{
    // Qt's printer stays active after a job that could not start and then refuses every later job, to a PDF
    // file as well, for the rest of the session; where no printer is installed it falls back to a PDF file
    // that nobody named. Such a printer gets no job.
    const bool native = printer.outputFormat() == QPrinter::NativeFormat;
    if (native ? QPrinterInfo::printerInfo(printer.printerName()).isNull()
               : printer.outputFileName().isEmpty())
        throw EMorvellant(native && !printer.printerName().isEmpty()
                              ? tr("Der Drucker \"%1\" ist nicht erreichbar").arg(printer.printerName())
                              : tr("Es ist kein Drucker eingerichtet"));
    Prepare();
    SetupPrinter(printer);
    MarginPageRect();
    // The name has to be known before PaintPages, because begin() starts the print job.
    printer.setDocName(FCaption);
    PaintPages(printer, tr("Der Drucker kann nicht drucken"));
}

void TPainter::PaintPages(QPagedPaintDevice &device, const QString &failure)
{
    QPainter painter;
    if (!painter.begin(&device))
        throw EMorvellant(failure);
    // Declared after the painter, so it is destroyed first and FCanvas is cleared while the
    // painter still exists.
    const TCanvasScope scope(FCanvas, painter);
    for (int page = 0; page < FPages; ++page) {
        // A new page is started only between two pages: the device opens the first one itself, and
        // one after the last would come out blank.
        if (page > 0)
            device.newPage();
        FPage = page;
        PaintPage();
    }
    painter.end();
}

// Sets the geometry for the pages that GetPreview draws later; GetPreview itself does not touch
// resolution or rectangles.
void TPainter::Preview()
{
    Prepare();
    SetupPrinter(ExtPrinter());
    MarginPageRect();
    TFormDruck::Preview(*this);
}

void TPainter::GetPreview(QPicture &picture, int page)
{
    FPage = page;
    Prepare();
    picture = QPicture();
    picture.setBoundingRect(ToQRect(FPaperRect));
    QPainter painter(&picture);
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::white);
    painter.drawRect(ToQRect(FPaperRect));
    // The white sheet above is drawn in paper coordinates; from here on the origin is the
    // printable area, as on the printer.
    painter.translate(FPaperOffset);
    const TCanvasScope scope(FCanvas, painter);
    PaintPage();
}

void TPainter::ExportPdf(const QString &fileName)
{
    try {
        Prepare();
        SetupFixed(600);
        MarginPageRect();
        // The PDF is built in memory, so a failure while painting ends before the target file is
        // touched.
        QBuffer content;
        content.open(QIODevice::WriteOnly);
        {
            // The writer lives in its own block, so it is finished and gone before the buffer is
            // read.
            QPdfWriter pdf(&content);
            pdf.setResolution(FResol.x());
            pdf.setPageSize(QPageSize(QPageSize::A4));
            // The device adds no margins of its own, since MarginPageRect has already put them
            // into FPageRect.
            pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
            pdf.setTitle(FCaption);
            pdf.setCreator(QStringLiteral("Morvellant"));
            // Title and rule are escaped because they are put into XML, where a "&" or "<" would
            // break the metadata. Both go into one arg() call, so a "%2" inside the title is not
            // taken for the second placeholder.
            pdf.setDocumentXmpMetadata(
                QStringLiteral("<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>"
                               "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
                               "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description "
                               "rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'><dc:title><rdf:Alt>"
                               "<rdf:li xml:lang='x-default'>%1</rdf:li></rdf:Alt></dc:title><dc:description>"
                               "<rdf:Alt><rdf:li xml:lang='x-default'>%2</rdf:li></rdf:Alt></dc:description>"
                               "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end='w'?>")
                    .arg(FCaption.toHtmlEscaped(),
                         (tr("Angewendete Richtlinie:") + QLatin1Char(' ') + FLaw).toHtmlEscaped())
                    .toUtf8());
            PaintPages(pdf, tr("Die PDF-Ausgabe kann nicht beginnen"));
        }
        if (const auto error = SaveWhole(fileName, content.data()))
            throw EMorvellant(*error);
    } catch (...) {
        // Errors from painting end up here as well as those from saving: the user reads which file
        // failed, and the cause is kept inside.
        RaiseCannotCreate(fileName, std::current_exception());
    }
}

void TPainter::ExportEmf(const QString &fileName)
{
    Prepare();
    SetupFixed(300);
    BorderPageRect();
    FBackground = true;
    // The whole report becomes one continuous sheet: PaintPage runs once, with page 0, and the
    // sheet is higher by FPageOffs. The page rectangle must be set before, since ScaleY measures
    // that extra height by it.
    FPaging = false;
    TEmfPaintDevice device(
        QSize(FPrintRect.Right - FPrintRect.Left, FPrintRect.Bottom - FPrintRect.Top + ScaleY(FPageOffs)),
        FResol.x());
    {
        // The block ends the painter before the device is saved, so the recording is complete.
        QPainter painter(&device);
        const TCanvasScope scope(FCanvas, painter);
        FPage = 0;
        PaintPage();
    }
    device.SaveToFile(fileName);
}

QImage TPainter::RenderBitmap()
{
    QImage image;
    RenderBitmap(image);
    return image;
}

void TPainter::RenderBitmap(QImage &image)
{
    Prepare();
    SetupFixed(150);
    BorderPageRect();
    FBackground = true;
    FPaging = false;
    const QSize size(FPrintRect.Right - FPrintRect.Left,
                     FPrintRect.Bottom - FPrintRect.Top + ScaleY(FPageOffs));
    // An image that already has the right size and format is reused, which spares the allocation
    // on repeated drawing; fill() then clears the old content.
    if (image.size() != size || image.format() != QImage::Format_RGB32)
        image = QImage(size, QImage::Format_RGB32);
    // Qt stores the resolution per metre: 150 dpi becomes 5906.
    const int dotsPerMeter = qRound(FResol.x() / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter painter(&image);
    const TCanvasScope scope(FCanvas, painter);
    FPage = 0;
    PaintPage();
}

void TPainter::SaveImage(const QString &fileName, const char *format)
{
    QBuffer content;
    content.open(QIODevice::WriteOnly);
    // Encoding goes to memory first, so a format that cannot be written raises the error before
    // SaveWhole is called.
    if (!RenderBitmap().save(&content, format))
        RaiseCannotCreate(fileName);
    if (const auto error = SaveWhole(fileName, content.data()))
        RaiseCannotCreate(fileName, std::make_exception_ptr(EMorvellant(*error)));
}

void TPainter::ExportBmp(const QString &fileName)
{
    SaveImage(fileName, "BMP");
}

void TPainter::ExportJpg(const QString &fileName)
{
    SaveImage(fileName, "JPEG");
}

void TPainter::ExportPng(const QString &fileName)
{
    SaveImage(fileName, "PNG");
}

// The base has no table to write; a descendant with one overrides this.
void TPainter::ExportCsv(const QString &)
{
    throw EMorvellant(tr("nicht implementiert"));
}

// BeginPage comes first because it sets font, pen and line colour back; without it a page would
// start with what the previous one left behind.
void TPainter::PaintPage()
{
    BeginPage();
    PaintHeader();
}

void TPainter::BeginPage()
{
    // The entries must be in the property list before PaintHeader runs, which may print that list.
    if (HasDebugFlag(debugRenderInfos))
        AddRenderInfos();
    QPainter &canvas = Canvas();
    canvas.setRenderHint(QPainter::Antialiasing, false);
    canvas.setRenderHint(QPainter::TextAntialiasing, true);
    canvas.setFont(QFont(PageFontName));
    canvas.setPen(Qt::black);
    canvas.setBrush(Qt::white);
    FLineColor = Qt::black;
    FontHeight(12);
    if (FBackground) {
        TRect area = FPrintRect;
        // On a continuous sheet the background also has to cover the extra length below the first
        // page.
        if (!FPaging && FPageOffs != 0)
            area.Bottom += ScaleY(FPageOffs);
        canvas.fillRect(ToQRect(area), Qt::white);
    }
    // The punch mark is for a printer's sheet. A file's page has no unprintable border: there the mark
    // would sit at the very edge of the sheet, where a printer of that file cannot put it, and the
    // screen shows it as a stray line beside the chart.
    if (FOptions && FOptions->Marker && FPaging && FOnPrinter) {
        canvas.setPen(QPen(Qt::black, 1));
        canvas.drawLine(0, FPrintRect.Bottom / 2, FPrintRect.Right / 40, FPrintRect.Bottom / 2);
    }
}

void TPainter::AddRenderInfos()
{
    const auto size = [](const TRect &r) {
        return QStringLiteral("%1 x %2 pixel").arg(r.Right - r.Left).arg(r.Bottom - r.Top);
    };
    const QPaintDevice *device = Canvas().device();
    const QPrinter &printer = ExtPrinter();
    FPropList->Add(QStringLiteral("dpi.Print"), tr("Auflösung Drucker"),
                   QStringLiteral("%1 x %2 dpi").arg(printer.logicalDpiX()).arg(printer.logicalDpiY()));
    FPropList->Add(QStringLiteral("dpi.Page"), tr("Auflösung Seite"),
                   QStringLiteral("%1 x %2 dpi").arg(FResol.x()).arg(FResol.y()));
    FPropList->Add(QStringLiteral("dpi.Canvas"), tr("Auflösung Canvas"),
                   QStringLiteral("%1 x %2 dpi").arg(device->logicalDpiX()).arg(device->logicalDpiY()));
    FPropList->Add(QStringLiteral("dpi.Font"), tr("Auflösung Font"),
                   QStringLiteral("%1 dpi").arg(device->logicalDpiY()));
    FPropList->Add(QStringLiteral("dpi.Screen"), tr("Auflösung Screen"),
                   QStringLiteral("%1 dpi").arg(ScreenDpi()));
    FPropList->Add(QStringLiteral("size.Paper"), tr("Abmessungen Papier"), size(FPaperRect));
    FPropList->Add(QStringLiteral("size.Print"), tr("Abmessungen Druck"), size(FPrintRect));
    FPropList->Add(QStringLiteral("size.Page"), tr("Abmessungen Seite"), size(FPageRect));
}

QPainter &TPainter::Canvas() const
{
    // Drawing or measuring text outside an output ends in a message instead of a null access.
    if (!FCanvas)
        throw EMorvellant(tr("Die Seite wird gerade nicht gezeichnet"));
    return *FCanvas;
}

void TPainter::FontHeight(int height)
{
    QPainter &canvas = Canvas();
    QFont font = canvas.font();
    // The cell height (ascent and descent) is what the pages give; Qt sizes a font by its em.
    font.setPixelSize(1000);
    const QFontMetricsF metrics(font);
    const double cell = metrics.ascent() + metrics.descent();
    // The font was measured at 1000 pixels, and the result is scaled down: with a cell of 1150, a
    // wanted height of 46 pixels gives a font size of 40. At least 1 is kept, because Qt does not
    // accept a pixel size of 0.
    font.setPixelSize(std::max(1, qRound(ScaleY(height) * 1000.0 / cell)));
    canvas.setFont(font);
}

void TPainter::SetBold(bool on)
{
    QFont font = Canvas().font();
    font.setBold(on);
    Canvas().setFont(font);
}

void TPainter::SetUnderline(bool on)
{
    QFont font = Canvas().font();
    font.setUnderline(on);
    Canvas().setFont(font);
}

void TPainter::SetFontName(const QString &name)
{
    QFont font = Canvas().font();
    // The pixel size stays as it was, but the cell height may differ between families. Set the
    // name first and call FontHeight afterwards.
    font.setFamily(name);
    Canvas().setFont(font);
}

void TPainter::SetTextColor(const QColor &color)
{
    // Text is drawn with the canvas pen. The line methods change that pen between save and
    // restore, so the text colour survives them.
    Canvas().setPen(color);
}

QPoint TPainter::TextSize(const QString &text) const
{
    // Measured for the canvas's device, so that the widths fit the output's resolution and not the
    // screen's.
    const QFontMetrics metrics(Canvas().font(), Canvas().device());
    return {metrics.horizontalAdvance(text), metrics.height()};
}

int TPainter::TextWidthUnits(const QString &text) const
{
    return UnitsX(TextSize(text).x());
}

void TPainter::DrawText(int x, int y, const QString &text)
{
    const QFontMetrics metrics(Canvas().font(), Canvas().device());
    // Callers give the top of the text; Qt wants the baseline, which lies one ascent lower.
    Canvas().drawText(QPoint(x, y + metrics.ascent()), text);
}

void TPainter::TextAt(int x, int y, const QString &text)
{
    DrawText(PosX(x), PosY(y), text);
}

void TPainter::TextRight(int x, int y, const QString &text)
{
    DrawText(PosX(x) - TextSize(text).x(), PosY(y), text);
}

void TPainter::TextCenter(int x1, int x2, int y, const QString &text)
{
    const int left = PosX(x1);
    // A text wider than the span gets a negative offset and sticks out equally on both sides;
    // nothing is clipped here.
    DrawText(left + (PosX(x2) - left - TextSize(text).x()) / 2, PosY(y), text);
}

void TPainter::TextInBox(int x1, int y1, int x2, int y2, const QString &text)
{
    const QPoint size = TextSize(text);
    const int left = PosX(x1);
    const int top = PosY(y1);
    DrawText(left + (PosX(x2) - left - size.x()) / 2, top + (PosY(y2) - top - size.y()) / 2, text);
}

void TPainter::TextAbove(int x, int y, const QString &text)
{
    // Here y is the lower edge of the text, so its whole height is taken off.
    DrawText(PosX(x), PosY(y) - TextSize(text).y(), text);
}

void TPainter::TextAboveRight(int x, int y, const QString &text)
{
    const QPoint size = TextSize(text);
    DrawText(PosX(x) - size.x(), PosY(y) - size.y(), text);
}

void TPainter::TextCenterAbove(int x1, int x2, int y, const QString &text)
{
    const QPoint size = TextSize(text);
    const int left = PosX(x1);
    DrawText(left + (PosX(x2) - left - size.x()) / 2, PosY(y) - size.y(), text);
}

void TPainter::TextVertical(int x1, int y1, int x2, int y2, const QString &text)
{
    // Measured before turning. In a box of 40 by 60 pixels, a text 50 wide and 12 high starts 14
    // from the left and 55 from the top and runs up to 5, so it is centred both ways.
    const QPoint size = TextSize(text);
    const QRect box = UnitRect(x1, y1, x2, y2);
    QPainter &canvas = Canvas();
    canvas.save();
    // Turned by 90 degrees the text reads upwards: its width runs up the box, its height across.
    canvas.translate(box.left() + (box.width() - size.y()) / 2, box.top() + (box.height() + size.x()) / 2);
    canvas.rotate(-90);
    const QFontMetrics metrics(canvas.font(), canvas.device());
    canvas.drawText(QPoint(0, metrics.ascent()), text);
    canvas.restore();
}

void TPainter::TextClip(int x1, int y1, int x2, int y2, const QString &text)
{
    QPainter &canvas = Canvas();
    canvas.save();
    canvas.setClipRect(UnitRect(x1, y1, x2, y2));
    DrawText(PosX(x1), PosY(y1), text);
    canvas.restore();
}

void TPainter::TextPath(int x1, int y1, int x2, int y2, const QString &text)
{
    const int width = ScaleX(x2 - x1);
    QString path = text;
    if (TextSize(path).x() > width) {
        // A path that is too long loses its extension first and then parts from the front, until
        // it fits or cannot be shortened further. What is still too long is cut off by TextClip.
        path = StripFileExt(path);
        while (TextSize(path).x() > width && ShortenPathHead(path)) {
        }
    }
    TextClip(x1, y1, x2, y2, path);
}

void TPainter::TextWrap(int x1, int y1, int x2, int y2, const QString &text, int maxLines)
{
    if (maxLines <= 0)
        return;
    const QRect box = UnitRect(x1, y1, x2, y2);
    QStringList lines;
    WrapTextToList(text, box.width(), QFontMetrics(Canvas().font(), Canvas().device()), lines);
    // The line spacing comes from the box and not from the font: 200 pixels for 5 lines give 40
    // each. Lines beyond maxLines are dropped.
    const int step = box.height() / maxLines;
    for (int i = 0; i < std::min<int>(maxLines, lines.size()); ++i)
        DrawText(box.left(), box.top() + i * step, lines.at(i));
}

// Kind 2 is a failed value, 3 a good one and 4 a failed value in the final row; other kinds are
// written in black. Without colour, kind 2 turns to white on a filled cell, matching CellBack,
// since dark red could not be told from black.
QColor TPainter::CellText(int kind) const
{
    switch (kind) {
    case 2:
        return FNoColor ? QColor(Qt::white) : QColor(160, 0, 0);
    case 3:
        return QColor(0, 128, 0);
    case 4:
        return Qt::white;
    default:
        return Qt::black;
    }
}

QColor TPainter::CellBack(int kind) const
{
    switch (kind) {
    case 0:
        return {234, 234, 234};
    case 2:
        return FNoColor ? QColor(Qt::red) : QColor(Qt::white);
    case 4:
        return Qt::red;
    default:
        return Qt::white;
    }
}

void TPainter::Cell(int x1, int y1, int x2, int y2, int dx, int dy, int kind, const QString &text)
{
    const QRect box = UnitRect(x1, y1, x2, y2);
    QPainter &canvas = Canvas();
    canvas.save();
    // The fill comes before the text, and the clip keeps a long text out of the neighbouring
    // cells. Restoring the canvas brings back the old pen and clip.
    canvas.fillRect(box, CellBack(kind));
    canvas.setClipRect(box);
    canvas.setPen(CellText(kind));
    DrawText(box.left() + ScaleX(dx), box.top() + ScaleY(dy), text);
    canvas.restore();
}

void TPainter::CellAt(int x, int y, int w, int h, int dx, int dy, int kind, const QString &text)
{
    Cell(x, y, x + w, y + h, dx, dy, kind, text);
}

void TPainter::CellCenter(int x1, int y1, int x2, int y2, int dy, int kind, const QString &text)
{
    const QRect box = UnitRect(x1, y1, x2, y2);
    QPainter &canvas = Canvas();
    canvas.save();
    canvas.fillRect(box, CellBack(kind));
    canvas.setClipRect(box);
    canvas.setPen(CellText(kind));
    DrawText(box.left() + (box.width() - TextSize(text).x()) / 2, box.top() + ScaleY(dy), text);
    canvas.restore();
}

void TPainter::CellCenterAt(int x, int y, int w, int h, int dy, int kind, const QString &text)
{
    CellCenter(x, y, x + w, y + h, dy, kind, text);
}

void TPainter::ResultCell(const TResults &results, int col, int row, int x, int y, int w, int h, int dx,
                          int dy)
{
    // A table may have more columns or rows than the entry has values; those places are still
    // painted as empty cells.
    if (col < 0 || col >= results.ColCount() || row < 0 || row >= results.RowCount()) {
        CellAt(x, y, w, h, dx, dy, 1, QString());
        return;
    }
    const TGridValue &value = results.Cell(col, row);
    // A failed value is marked strongly, white on red, in the final row and more lightly as kind 2
    // in the other rows.
    int kind = 1;
    if (value.Exist() && value.FValid == fBad)
        kind = row == results.FinalRow() ? 4 : 2;
    CellAt(x, y, w, h, dx, dy, kind, value.Text());
}

void TPainter::SetPen(int width)
{
    QPen pen(FLineColor, PenWidth(width));
    // A square cap extends a line by half its width at both ends, which closes the corners where
    // the lines of a Frame meet.
    pen.setCapStyle(Qt::SquareCap);
    Canvas().setPen(pen);
}

void TPainter::SetLineColor(const QColor &color)
{
    // Only stored here; it takes effect when a later line calls SetPen.
    FLineColor = color;
}

void TPainter::HLine(int x1, int x2, int y, int width)
{
    QPainter &canvas = Canvas();
    canvas.save();
    SetPen(width);
    canvas.drawLine(PosX(x1), PosY(y), PosX(x2), PosY(y));
    canvas.restore();
}

void TPainter::VLine(int x, int y1, int y2, int width)
{
    QPainter &canvas = Canvas();
    canvas.save();
    SetPen(width);
    canvas.drawLine(PosX(x), PosY(y1), PosX(x), PosY(y2));
    canvas.restore();
}

void TPainter::Frame(int x1, int y1, int x2, int y2, int width)
{
    HLine(x1, x2, y1, width);
    HLine(x1, x2, y2, width);
    VLine(x1, y1, y2, width);
    VLine(x2, y1, y2, width);
}

void TPainter::ChartBox(int x1, int y1, int x2, int y2, TChart &chart)
{
    const QRect box = UnitRect(x1, y1, x2, y2);
    if (box.width() <= 0 || box.height() <= 0)
        return;
    // Laid out as if a chart as wide as the page were 875 screen pixels wide, whatever the output's
    // resolution, and stretched into the box.
    const int w = MulDiv(MulDiv(875, box.width(), FPageRect.Right - FPageRect.Left), ScreenDpi(), 96);
    // The height keeps the box's proportions. A box of 1000 by 500 pixels on a page 2000 wide
    // gives 438 by 219 at a screen of 96 dpi.
    const int h = MulDiv(w, box.height(), box.width());
    // The chart is borrowed: its size and the tick intervals, which FitGrid may change, are noted
    // here and put back once the picture is recorded.
    const QSize before = chart.size();
    const double steps[] = {chart.BottomAxis()->tickInterval(), chart.LeftAxis()->tickInterval()};
    chart.resize(w, h);
    // The grid chosen for the screen's size may hold more labels than the box gives room for.
    chart.FitGrid();
    // Recorded at screen resolution and replayed stretched, so that texts sized in points keep their
    // place in the chart whatever the output's resolution.
    QPicture picture;
    {
        // The recorder must be finished before the picture is replayed, hence the block.
        QPainter recorder(&picture);
        chart.RenderTo(recorder, QRectF(0, 0, w, h));
    }
    chart.resize(before);
    chart.BottomAxis()->setTickInterval(steps[0]);
    chart.LeftAxis()->setTickInterval(steps[1]);
    QPainter &canvas = Canvas();
    canvas.save();
    canvas.setClipRect(box);
    canvas.translate(box.topLeft());
    // A picture replays scaled from its resolution to the device's; the box already is in device
    // pixels.
    const QPaintDevice &device = *canvas.device();
    // With a box 1000 wide, w = 400, a picture at 96 dpi and a device at 600, the factor is 2.5 *
    // 96 / 600 = 0.4. The replay multiplies by 600 / 96, and 2.5 remains.
    canvas.scale(double(box.width()) / w * picture.logicalDpiX() / device.logicalDpiX(),
                 double(box.height()) / h * picture.logicalDpiY() / device.logicalDpiY());
    canvas.drawPicture(0, 0, picture);
    canvas.restore();
    if (HasDebugFlag(debugRenderInfos))
        DrawText(box.left(), box.top(),
                 QStringLiteral("B: %1 x %2,  T: %3 x %4").arg(box.width()).arg(box.height()).arg(w).arg(h));
}

void TPainter::ChartBoxPlain(int x1, int y1, int x2, int y2, TChart &chart)
{
    const QColor background = chart.Background();
    const QColor title = chart.TitleColor();
    // Draws the chart black on white whatever its colours on the screen; they are put back on both
    // ways out, normal and by exception.
    chart.SetBackground(Qt::white);
    chart.SetTitleColor(Qt::black);
    try {
        ChartBox(x1, y1, x2, y2, chart);
    } catch (...) {
        chart.SetBackground(background);
        chart.SetTitleColor(title);
        throw;
    }
    chart.SetBackground(background);
    chart.SetTitleColor(title);
}

void TPainter::RichTextBox(int x1, int y1, int x2, int y2, const QString &text)
{
    if (text.isEmpty())
        return;
    const QRect box = UnitRect(x1, y1, x2, y2);
    // Laid out at screen resolution and stretched, so that the lines break as on the screen.
    const int screen = ScreenDpi();
    // Converts the box to screen pixels: 1200 pixels at 600 dpi are 192 at a screen of 96 dpi. The
    // lines are broken at this width, and the scaling below enlarges the result to fill the box.
    const double width = double(box.width()) * screen / FResol.x();
    const double height = double(box.height()) * screen / FResol.y();
    if (width < 1 || height < 1)
        return;
    QTextDocument document;
    document.setDefaultFont(QFont(PageFontName, 10));
    document.setDocumentMargin(0);
    // The text itself tells its format: with the RTF signature it is read as RTF from Windows-1252
    // bytes, otherwise it is taken literally.
    if (text.startsWith(QLatin1String("{\\rtf1")))
        ReadRtf(StringToWin1252(text), document);
    else
        document.setPlainText(text);
    document.setTextWidth(width);
    QPainter &canvas = Canvas();
    canvas.save();
    canvas.setClipRect(box);
    canvas.translate(box.topLeft());
    canvas.scale(box.width() / width, box.height() / height);
    document.drawContents(&canvas, QRectF(0, 0, width, height));
    canvas.restore();
}

void TPainter::DrawPicture(const QImage &picture, const TRect &into)
{
    const TRect fitted = FitRectAspect(into, picture.width(), picture.height());
    Canvas().drawImage(ToQRect(fitted), picture);
}

void TPainter::LogoBox(int x1, int y1, int x2, int y2)
{
    const QString fileName = FOptions ? FOptions->User.Logo : QString();
    const TRect box = FromQRect(UnitRect(x1, y1, x2, y2));
    QImage logo;
    // Missing options give an empty name and end here too, so FOptions can be used without a test
    // below.
    if (fileName.isEmpty() || !logo.load(fileName) || logo.isNull())
        throw EMorvellant(tr("Die Datei \"%1\" konnte nicht geöffnet werden").arg(fileName));
    // The logo margin is a percentage of the box that stays free around the logo, half on each side.
    const int margin = FOptions->User.Margin;
    // The divisor 200 halves the percentage for the two sides: a margin of 10 on a box 400 pixels
    // wide leaves 20 on each.
    const int dx = MulDiv(box.Right - box.Left, margin, 200);
    const int dy = MulDiv(box.Bottom - box.Top, margin, 200);
    DrawPicture(logo, InflateRectXY(box, -dx, -dy));
}

void TPainter::ResPicture(int x1, int y1, int x2, int y2, const QString &name)
{
    // The picture is looked up among the program's built-in resources; an unknown name raises an
    // error instead of leaving a gap on the form.
    const QImage picture(QStringLiteral(":/paint/%1.png").arg(name));
    if (picture.isNull())
        throw EMorvellant(tr("Die Datei \"%1\" konnte nicht geöffnet werden").arg(name));
    DrawPicture(picture, FromQRect(UnitRect(x1, y1, x2, y2)));
}
