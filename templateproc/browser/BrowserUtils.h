#pragma once

#include <QImage>
#include <QMetaObject>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class QIODevice;
class QPainter;
class QPrinter;
class QTemporaryDir;
class QWebEngineView;
class QWidget;
class QWebEnginePage;
class TPageSetup;
class TXMLDOMDocument;

// What the HTML windows and the processor ask of a browser, whichever view it wraps: to load a page and
// wait for it, to start from an empty document, to give the document as HTML text, to paint it and to
// lay it out as PDF. Main thread only.
class TAbstractBrowser
{
public:
    virtual ~TAbstractBrowser() = default;

    virtual void Navigate(const QUrl &url) = 0;
    // Waits for a load in progress; false when it did not finish within the browser's time-out.
    [[nodiscard]] virtual bool Wait() = 0;
    virtual void Blank() = 0;
    virtual QString HtmlText() = 0;
    virtual void Paint(QPainter &painter) = 0;
    virtual QByteArray PdfData(const TPageSetup &setup) = 0;
};

// A web browser on the web engine that the processor renders its pages with: to load HTML, run the
// scripts in it, read the document back, paint it into a picture, print it, write it as PDF over as
// many pages as it needs, and save it as MHT archive. Every operation that waits for the engine waits
// on its signals and callbacks, serving the thread's events meanwhile, for at most Timeout
// milliseconds; then it ends the page's renderer that did not answer (EndRenderer) and raises EZelError
// "Der Browser hat nicht innerhalb von %d ms geantwortet", and a load that does not finish raises
// "Die Seite \"%s\" wurde nicht innerhalb von %d ms geladen".
// Used on the main thread only; the engine needs the switches of PrepareHeadlessEngine.
class TBrowser : public TAbstractBrowser
{
public:
    // A browser without a window.
    TBrowser();
    // A wrapper of a browser control that the caller owns and keeps alive while the wrapper lives.
    explicit TBrowser(QWebEngineView &view);
    ~TBrowser() override;
    TBrowser(const TBrowser &) = delete;
    TBrowser &operator=(const TBrowser &) = delete;

    QWebEngineView *Browser() const { return FWebBrowser; }
    // Whether a document was loaded.
    bool HasDocument() const { return FHasDocument; }

    // Loads the URL and waits until the document is complete; raises EZelError when it does not finish.
    void Navigate(const QUrl &url) override;
    // Waits until a load in progress has finished, serving the thread's events; answers false when the
    // load was still going on after Timeout milliseconds, so that the caller does not go on with an
    // unfinished page.
    [[nodiscard]] bool Wait() override;
    // Loads "about:blank"; raises EZelError "Browser cannot show documents" when no document results.
    void Blank() override;
    // Loads the HTML bytes (UTF-8 unless the page says otherwise) and waits until the document and
    // its scripts are complete; relative references resolve against baseUrl. A document that cannot
    // be shown raises EZelError "Browser cannot show documents".
    void LoadFromStream(QIODevice &stream, const QUrl &baseUrl = QUrl());
    void LoadFromText(const QString &html, const QUrl &baseUrl = QUrl());
    void LoadFromDom(const TXMLDOMDocument &document);
    // Loads HTML so that its scripts run, script files found relative to baseUrl.
    void LoadScript(const QString &html, const QUrl &baseUrl);
    // Replaces the body's content of the document.
    void LoadBody(const QString &html);
    // Runs JavaScript in the document and answers its result.
    QVariant RunScript(const QString &script);

    // The document as HTML text, as the engine serialises it.
    QString HtmlText() override;
    // Writes HtmlText() in UTF-8, replacing the file only when complete.
    void SaveToFile(const QString &fileName);
    // Writes the document with the pictures, style sheets and scripts it refers to as MIME
    // multipart/related archive; references that cannot be read are left out.
    void SaveToMhtFile(const QString &fileName);

    // The document's first page as it comes out on a page of the browser's size at 96 dpi.
    QImage GetBitmap();
    void Paint(QPainter &painter) override;
    // Prints the document with the page setup: with preview in the print-preview dialog, else on the
    // printer of PrinterFactory, through the print dialog unless noPrompt. Only the print itself puts
    // the page setup into the browser's page-setup key (and gives the user's back afterwards, also
    // when printing fails); the preview leaves the key alone. Nothing happens without a document.
    void Print(bool preview, bool noPrompt, TPageSetup &setup);
    // Writes the whole document as PDF on pages of the page setup's size and margins, as many as it
    // needs; the file is replaced only when complete.
    void PrintToPdf(const QString &fileName, const TPageSetup &setup);
    // The same PDF in memory; EZelError "Browser cannot show documents" when the engine gives none.
    QByteArray PdfData(const TPageSetup &setup) override;

    // How long an operation waits for the engine.
    int Timeout = 60000;
    // The printer of Print; by default the system's default printer.
    std::function<std::unique_ptr<QPrinter>()> PrinterFactory;

protected:
    // A browser placed in parent (which then owns it), or without a window for nullptr.
    explicit TBrowser(QWidget *parent);

private:
    void Attach(QWebEngineView *view);
    // Serves the thread's events until done answers true or Timeout passed; false at the time-out.
    bool Serve(const std::function<bool()> &done);
    // The same, raising EZelError at the time-out.
    void WaitUntil(const std::function<bool()> &done);
    // Waits for the load of what and raises EZelError when it does not finish.
    void AwaitLoad(const QString &what);
    // Lets start ask the engine with a callback and waits for its answer.
    template <class T>
    T Await(const std::function<void(std::function<void(const T &)>)> &start);
    void PrintOn(QPrinter &printer);
    // The engine's PDF; empty when it made none.
    QByteArray EnginePdf(const TPageSetup &setup);
    QStringList ReferencedUrls();

    std::unique_ptr<QWebEngineView> FOwnedView;
    QWebEngineView *FWebBrowser = nullptr; // owned by FOwnedView or by the parent widget
    QWebEnginePage *FPage = nullptr;
    std::vector<QMetaObject::Connection> FConnections;
    std::unique_ptr<QTemporaryDir> FLargePages;
    bool FLoading = false;
    bool FLoadOk = false;
    bool FHasDocument = false;
};

// The text as UTF-8 bytes behind the UTF-8 byte-order mark, positioned at 0; the caller owns the stream.
std::unique_ptr<QIODevice> StringToUtf8Stream(const QString &text);
