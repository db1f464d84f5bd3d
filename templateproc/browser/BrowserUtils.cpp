#include "templateproc/browser/BrowserUtils.h"

#include "foundation/base/SaveWhole.h"
#include "templateproc/browser/BrowserUtils.Renderer.h"
#include "templateproc/core/base/Zep.ContentTypes.h"
#include "templateproc/core/base/Zep.Errors.h"
#include "templateproc/core/base/Zep.FileTypes.h"
#include "templateproc/core/media/MimeMessage.h"
#include "templateproc/core/media/PageSetup.h"
#include "templateproc/core/xml/XmlUtils.Document.h"
#include "templateproc/core/xml/XmlUtils.Url.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPageLayout>
#include <QPainter>
#include <QPdfDocument>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <algorithm>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("BrowserUtils", text);
}

// Content of data URLs, which the engine limits to 2 MiB; a larger page is loaded from a file.
constexpr qsizetype LargestInlinePage = 1024 * 1024;

// Printed pages are drawn at most at this resolution.
constexpr int PrintDpi = 300;

// Pictures are painted at 96 pixels per inch.
constexpr qreal PointsPerPixel = 72.0 / 96.0;

[[noreturn]] void RaiseCannotShow()
{
    throw EZelError(QStringLiteral("Browser cannot show documents"));
}

[[noreturn]] void RaiseCannotCreate(const QString &fileName, std::exception_ptr reason = nullptr)
{
    throw EZelError(Tr("Die Datei \"%1\" kann nicht erstellt werden").arg(fileName), std::move(reason));
}

void WriteWhole(const QString &fileName, const QByteArray &bytes)
{
    if (const auto error = SaveWhole(fileName, bytes))
        RaiseCannotCreate(fileName, std::make_exception_ptr(Exception(*error)));
}

// A text as JavaScript string literal.
QString ScriptString(const QString &text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

QPageLayout LayoutOf(const TPageSetup &setup)
{
    return QPageLayout(QPageSize(QSizeF(setup.Width, setup.Height), QPageSize::Inch), QPageLayout::Portrait,
                       QMarginsF(setup.MarginLeft, setup.MarginTop, setup.MarginRight, setup.MarginBottom),
                       QPageLayout::Inch);
}

} // namespace

std::unique_ptr<QIODevice> StringToUtf8Stream(const QString &text)
{
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData("\xEF\xBB\xBF" + text.toUtf8());
    buffer->open(QIODevice::ReadOnly);
    return buffer;
}

TBrowser::TBrowser() : TBrowser(nullptr)
{}

TBrowser::TBrowser(QWidget *parent)
{
    auto view = std::make_unique<QWebEngineView>(parent);
    Attach(view.get());
    if (parent)
        view.release();
    else
        FOwnedView = std::move(view);
}

TBrowser::TBrowser(QWebEngineView &view)
{
    Attach(&view);
}

void TBrowser::Attach(QWebEngineView *view)
{
    FWebBrowser = view;
    FPage = FWebBrowser->page();
    FConnections = {
        QObject::connect(FPage, &QWebEnginePage::loadStarted, FWebBrowser, [this] { FLoading = true; }),
        QObject::connect(FPage, &QWebEnginePage::loadFinished, FWebBrowser, [this](bool ok) {
            FLoading = false;
            FLoadOk = ok;
        })};
    PrinterFactory = [] { return std::make_unique<QPrinter>(QPrinter::HighResolution); };
}

// A caller's control outlives its wrapper: it must not call back into it.
TBrowser::~TBrowser()
{
    for (const QMetaObject::Connection &connection : FConnections)
        QObject::disconnect(connection);
}

bool TBrowser::Serve(const std::function<bool()> &done)
{
    // The deadline decides, not the timer: a coarse timer may fire up to 5 % early, and the caller is
    // promised the whole time-out. The precise timer only wakes the loop when nothing else does.
    const QDeadlineTimer deadline(Timeout, Qt::PreciseTimer);
    QTimer wake;
    wake.setTimerType(Qt::PreciseTimer);
    wake.setSingleShot(true);
    // Each answer of the engine and the time-out arrive as events, which wake this loop.
    while (!done() && !deadline.hasExpired()) {
        wake.start(int(std::max<qint64>(1, deadline.remainingTime())));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return done();
}

// The pages share their renderer: one that did not answer in time (a script that never ends) is ended,
// so that it holds no later page. A load that does not finish is left alone: a silent server is no
// fault of the renderer.
void TBrowser::WaitUntil(const std::function<bool()> &done)
{
    if (Serve(done))
        return;
    EndRenderer(*FPage);
    throw EZelError(Tr("Der Browser hat nicht innerhalb von %1 ms geantwortet").arg(Timeout));
}

void TBrowser::AwaitLoad(const QString &what)
{
    if (!Wait())
        throw EZelError(
            Tr("Die Seite \"%1\" wurde nicht innerhalb von %2 ms geladen").arg(what).arg(Timeout));
}

template <class T>
T TBrowser::Await(const std::function<void(std::function<void(const T &)>)> &start)
{
    // The answer may come after a time-out: it must not reach into this frame then.
    struct TAnswer
    {
        bool Given = false;
        T Value;
    };
    auto answer = std::make_shared<TAnswer>();
    start([answer](const T &value) {
        answer->Value = value;
        answer->Given = true;
    });
    WaitUntil([&answer] { return answer->Given; });
    return answer->Value;
}

void TBrowser::Navigate(const QUrl &url)
{
    FLoading = true;
    FWebBrowser->load(url);
    AwaitLoad(url.toDisplayString());
}

bool TBrowser::Wait()
{
    if (!Serve([this] { return !FLoading; }))
        return false;
    FHasDocument = FLoadOk;
    return true;
}

void TBrowser::Blank()
{
    Navigate(QUrl(QStringLiteral("about:blank")));
    if (!FHasDocument)
        RaiseCannotShow();
}

void TBrowser::LoadFromStream(QIODevice &stream, const QUrl &baseUrl)
{
    if (!stream.isOpen())
        stream.open(QIODevice::ReadOnly);
    stream.seek(0);
    const QByteArray bytes = stream.readAll();
    FLoading = true;
    if (bytes.size() <= LargestInlinePage) {
        FWebBrowser->setContent(bytes, QStringLiteral("text/html;charset=UTF-8"), baseUrl);
    } else {
        if (!FLargePages)
            FLargePages = std::make_unique<QTemporaryDir>();
        const QString file = FLargePages->filePath(QStringLiteral("page.html"));
        WriteWhole(file, bytes);
        FWebBrowser->load(QUrl::fromLocalFile(file));
    }
    AwaitLoad(baseUrl.isEmpty() ? QStringLiteral("HTML") : baseUrl.toDisplayString());
    if (!FHasDocument)
        RaiseCannotShow();
}

void TBrowser::LoadFromText(const QString &html, const QUrl &baseUrl)
{
    const std::unique_ptr<QIODevice> stream = StringToUtf8Stream(html);
    LoadFromStream(*stream, baseUrl);
}

void TBrowser::LoadFromDom(const TXMLDOMDocument &document)
{
    QBuffer buffer;
    buffer.setData(document.Xml());
    LoadFromStream(buffer);
}

void TBrowser::LoadScript(const QString &html, const QUrl &baseUrl)
{
    LoadFromText(html, baseUrl);
}

void TBrowser::LoadBody(const QString &html)
{
    if (FHasDocument)
        RunScript(QStringLiteral("document.body.innerHTML = %1;").arg(ScriptString(html)));
}

QVariant TBrowser::RunScript(const QString &script)
{
    return Await<QVariant>([&](auto answer) { FPage->runJavaScript(script, answer); });
}

QString TBrowser::HtmlText()
{
    return Await<QString>([&](auto answer) { FPage->toHtml(answer); });
}

void TBrowser::SaveToFile(const QString &fileName)
{
    if (FHasDocument)
        WriteWhole(fileName, HtmlText().toUtf8());
}

QStringList TBrowser::ReferencedUrls()
{
    const QVariant urls = RunScript(
        QStringLiteral("Array.from(new Set([].concat(Array.from(document.images, e => e.src),"
                       " Array.from(document.querySelectorAll('link[rel~=stylesheet]'), e => e.href),"
                       " Array.from(document.scripts, e => e.src)).filter(u => u)))"));
    return urls.toStringList();
}

void TBrowser::SaveToMhtFile(const QString &fileName)
{
    if (!FHasDocument)
        return;
    TMimeMessage message;
    message.SetSubject(FPage->title());
    message.AddPart(QStringLiteral("text/html"), FPage->url().toString(), HtmlText().toUtf8());
    for (const QString &url : ReferencedUrls()) {
        const TUrlContent content = ReadUrl(url, Timeout);
        if (content.Ok)
            message.AddPart(WebContentType(QUrl(url).path()), url, content.Data);
    }
    message.SaveToFile(fileName);
}

QImage TBrowser::GetBitmap()
{
    // The engine paints a widget that is not on a screen at a moment of its own choosing; laid out as
    // a page of the browser's size and rendered from that, the picture never misses the document.
    const QSize size = FWebBrowser->size();
    const QPageLayout layout(QPageSize(QSizeF(size) * PointsPerPixel, QPageSize::Point),
                             QPageLayout::Portrait, QMarginsF());
    QByteArray pdf = Await<QByteArray>([&](auto answer) { FPage->printToPdf(answer, layout); });
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    if (document.pageCount() == 0)
        RaiseCannotShow();
    return document.render(0, size).convertToFormat(QImage::Format_RGB32);
}

void TBrowser::Paint(QPainter &painter)
{
    painter.drawImage(QPoint(0, 0), GetBitmap());
}

// The pages are laid out by the engine as PDF and drawn from there, at most at PrintDpi: the engine's
// own printing draws from a thread of its own, which a preview's paint engine does not survive.
void TBrowser::PrintOn(QPrinter &printer)
{
    QByteArray pdf = Await<QByteArray>([&](auto answer) { FPage->printToPdf(answer, printer.pageLayout()); });
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    // The engine's pages carry the margins: they are drawn onto the whole paper.
    printer.setFullPage(true);
    QPainter painter;
    if (document.pageCount() == 0 || !painter.begin(&printer))
        throw EZelError(Tr("Das Dokument konnte nicht gedruckt werden"));
    const QRect target = printer.pageLayout().fullRectPixels(printer.resolution());
    const qreal scale = std::min(1.0, qreal(PrintDpi) / printer.resolution());
    for (int page = 0; page < document.pageCount(); ++page) {
        if (page > 0)
            printer.newPage();
        const QImage image = document.render(page, (QSizeF(target.size()) * scale).toSize());
        painter.drawImage(QRect(QPoint(0, 0), target.size()), image);
    }
    painter.end();
}

void TBrowser::Print(bool preview, bool noPrompt, TPageSetup &setup)
{
    if (!FHasDocument)
        return;
    if (preview) {
        const std::unique_ptr<QPrinter> printer = PrinterFactory();
        printer->setPageLayout(LayoutOf(setup));
        QPrintPreviewDialog dialog(printer.get(), FWebBrowser);
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                         [this](QPrinter *shown) { PrintOn(*shown); });
        dialog.exec();
        return;
    }
    setup.Before();
    try {
        const std::unique_ptr<QPrinter> printer = PrinterFactory();
        printer->setPageLayout(LayoutOf(setup));
        if (noPrompt || QPrintDialog(printer.get(), FWebBrowser).exec() == QDialog::Accepted)
            PrintOn(*printer);
    } catch (...) {
        // The failure of printing is the one to report; the user's values go back all the same.
        try {
            setup.After();
        } catch (...) {
        }
        throw;
    }
    setup.After();
}

QByteArray TBrowser::EnginePdf(const TPageSetup &setup)
{
    return Await<QByteArray>([&](auto answer) { FPage->printToPdf(answer, LayoutOf(setup)); });
}

void TBrowser::PrintToPdf(const QString &fileName, const TPageSetup &setup)
{
    const QByteArray pdf = EnginePdf(setup);
    if (pdf.isEmpty())
        RaiseCannotCreate(fileName);
    WriteWhole(fileName, pdf);
}

QByteArray TBrowser::PdfData(const TPageSetup &setup)
{
    const QByteArray pdf = EnginePdf(setup);
    if (pdf.isEmpty())
        RaiseCannotShow();
    return pdf;
}
