/*
 * Turns a finished result document into media and files of the type its target name asks for.
 * Execute copies the document, makes the page medium, derives the target medium from it, writes
 * files as OutMode allows, and then serves the logs, the server and the browser. Pictures, PDF and
 * printing share one painter and MHT output one packer, both made on demand and dropped when
 * KeepDocument takes a new document. Media start in FOwned and move to the provider through
 * Register, so the raw pointers FHtmlSite and FTarget must follow each move. Failures run through
 * HandleException, which keeps, logs or drops them.
 */
#include "templateproc/output/Zep.Output.h"

#include "templateproc/browser/BrowserUtils.Paint.h"
#include "templateproc/core/base/Zep.Errors.h"
#include "templateproc/core/media/PageSetup.h"
#include "templateproc/core/media/Zep.Media.h"
#include "templateproc/core/media/Zep.Provider.h"
#include "templateproc/core/plugins/Zep.Plugins.h"
#include "templateproc/core/session/Zep.Session.h"
#include "templateproc/core/source/Zep.Source.h"
#include "templateproc/core/xml/XmlUtils.Document.h"
#include "templateproc/core/xml/Zep.Base.h"
#include "templateproc/output/Zep.Gif.h"
#include "templateproc/output/Zep.MhtPacker.h"
#include "templateproc/output/Zep.PdfInfo.h"
#include "templateproc/output/Zep.PngText.h"
#include "templateproc/rules/Zep.Shell.h"
#include "uicore/emf/EmfPaintEngine.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QUrl>

#include <libxml/tree.h>

#include <algorithm>

namespace {

// The German source text is the lookup key; without a translation it comes back unchanged.
QString Tr(const char *text)
{
    return QCoreApplication::translate("Zep.Output", text);
}

// Bit numbers of the session's debug switches for the files written here.
enum TDebugFile
{
    // As bit numbers, 0 stands for the switch value 1 and dfErrors, 4, for the value 16.
    dfTemplate = 0,
    dfInclude = 1,
    dfSource = 2,
    dfResult = 3,
    dfErrors = 4,
    dfReport = 5,
    dfCatalog = 6,
    dfSession = 7,
};

// Names the program in the PDF's producer entry and in the PNG's Software text alike.
QString Software(const TSession &session)
{
    return QStringLiteral("ZEL-Processor (Version %1)").arg(session.ProcVersion);
}

// The format is a Qt image format name such as "png". A failed write raises an error, so callers
// never get half an image as a result.
QByteArray Encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(image))
        throw EZelError(Tr("Das Bild kann nicht als %1 geschrieben werden: %2")
                            .arg(QString::fromLatin1(format), writer.errorString()));
    return bytes;
}

// The text content of the document: trimmed, its lines ended by CR LF.
QString TextContent(const TXMLDOMDocument &document)
{
    xmlNode *root = document.DocumentElement();
    if (!root)
        return QString();
    // libxml2 allocates this string for the caller, so it is copied into the QString before
    // xmlFree releases it.
    xmlChar *content = xmlNodeGetContent(root);
    QString text = QString::fromUtf8(reinterpret_cast<const char *>(content)).trimmed();
    xmlFree(content);
    // Existing CR LF pairs are folded to LF first, or the next step would double their CR.
    // "a\r\nb\nc" becomes "a\nb\nc" and then "a\r\nb\r\nc".
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

// Types a browser shows directly, so that a result of them can be served instead of written.
bool BrowserShows(TFileType type)
{
    switch (type) {
    case ftEmpty:
    case ftNone:
    case ftText:
    case ftXml:
    case ftHtml:
    case ftHta:
    case ftSvg:
    case ftEmf:
    case ftBmp:
    case ftGif:
    case ftJpeg:
    case ftPing:
    case ftIco:
        return true;
    default:
        return false;
    }
}

} // namespace

TOutput::TOutput(TSession &session, TSource &source, TZelBase &docum, TZelBase &include)
    : FSession(session), FSource(source), FDocum(docum), FInclude(include)
{
    // The callback captures this object, which is why the destructor has to take it out of the
    // session again.
    FSession.OutMode = [this] { return OutMode(); };
}

TOutput::~TOutput()
{
    Clear();
    FSession.OutMode = nullptr;
}

// The packer goes before the media because it may hold a reference to the page medium. The
// attached browser control, the encoding and the other settings stay as they are.
void TOutput::Clear()
{
    FExecException = nullptr;
    FPainter.reset();
    FPacker.reset();
    FExportList.clear();
    FHtmlSite = nullptr;
    FTarget = nullptr;
    // With a provider, the provider keeps what it holds.
    FOwned.clear();
    FDocument.reset();
    FGiven = nullptr;
}

void TOutput::SaveTemplate(const TXMLDOMDocument &)
{
    FDocum.SaveToDebugFile(dfTemplate, QStringLiteral("Template"));
}

// The output keeps its own copy: the run's document is the next run's template. A document given
// again after its run is the result kept already.
void TOutput::KeepDocument(const TXMLDOMDocument &document, bool newResult)
{
    // Only the address is compared, not the content. Execute therefore passes newResult, since the
    // same document object may hold another result by then; SaveAs and Print do not, and so reuse
    // the copy with its painter and packer.
    if (FDocument && !newResult && &document == FGiven)
        return;
    FGiven = &document;
    auto copy = std::make_shared<TXMLDOMDocument>();
    copy->SetPreserveWhiteSpace(true);
    // A result that does not read back would be written and served as an empty document while the run
    // reports success.
    if (!copy->LoadXml(document.Xml()))
        throw EDomError(copy->ParseError(), QStringLiteral("Ergebnisseite"), QString());
    FDocument = std::move(copy);
    // Both were built from the previous document. Dropping them here makes GetPainter and Pack
    // start afresh, and frees the packer before Execute releases the page medium it may refer to.
    FPainter.reset();
    FPacker.reset();
}

// Only cfAuto decides by the target, and the first test that applies wins. With a server present,
// a relative name gives omNoFile even for an MHT target; an absolute name of type ftMht passes
// that test and gives omSingle.
TOutMode TOutput::OutMode() const
{
    switch (CreateFiles) {
    case cfEver:
        return omAll;
    case cfNever:
        return omNoFile;
    case cfAuto:
        break;
    }
    TTargetName &target = FSession.TargetName();
    if (IsNullName(FSession.TargetPath().Value()) || IsNullName(target.Value()))
        return omNoFile;
    const QString name = target.Value();
    if ((name.isEmpty() || IsRelativeName(name)) && (FSession.ServerPresent() || CanServe()))
        return omNoFile;
    // Relies on the order of the TFileType values: types from ftMht on count as one self-contained
    // file. A new type has to be placed with this in mind.
    if (target.FileType() >= ftMht)
        return omSingle;
    // A page with separate media files is written only where the master mode is omAll as well.
    if (FSession.MasterMode() != omAll)
        return omNoFile;
    return omAll;
}

// Tells whether a result could be shown without a file: a top-level run, no valid target path, a
// type the browser displays, and a host that is a browser, either the attached control or the
// running program itself.
bool TOutput::CanServe() const
{
    const bool host = FBrowser || QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() ==
                                      QLatin1String("iexplore");
    return FSession.Level == 0 && !FSession.TargetPath().Valid() && host &&
           BrowserShows(FSession.TargetName().FileType());
}

// The returned pointer stays valid while FOwned grows, because the vector moves the owning
// pointers and not the media.
TMedium *TOutput::Own(std::unique_ptr<TMedium> medium)
{
    FOwned.push_back(std::move(medium));
    return FOwned.back().get();
}

std::unique_ptr<TMedium> TOutput::Disown(const TMedium *medium)
{
    const auto owned =
        std::find_if(FOwned.begin(), FOwned.end(),
                     [medium](const std::unique_ptr<TMedium> &own) { return own.get() == medium; });
    if (owned == FOwned.end())
        return nullptr;
    // Ownership is moved out before the erase, which would otherwise destroy the medium.
    std::unique_ptr<TMedium> taken = std::move(*owned);
    FOwned.erase(owned);
    return taken;
}

// A medium the output does not own comes back unchanged, so registering one twice does no harm.
// After a real move the caller must go on with the returned pointer.
TMedium *TOutput::Register(TMedium *medium)
{
    std::unique_ptr<TMedium> taken = Disown(medium);
    if (!taken)
        return medium;
    TMedium *held = nullptr;
    FSession.Provider()->AddVar(std::move(taken), held);
    // For HTML targets both fields point to the same medium, so each is checked and switched to
    // the provider's pointer.
    if (FHtmlSite == medium)
        FHtmlSite = held;
    if (FTarget == medium)
        FTarget = held;
    return held;
}

// Disown answers an owning temporary, so a medium of the output is destroyed within the condition
// itself. Only one it did not own is removed from the provider; null is ignored.
void TOutput::Release(TMedium *medium)
{
    if (medium && !Disown(medium) && FSession.HasProvider())
        FSession.Provider()->Remove(medium);
}

// When page and target are one medium, only the pointer is cleared and the medium stays for
// FTarget. Calling ReleaseTarget next then frees it exactly once.
void TOutput::ReleaseSite()
{
    if (FHtmlSite != FTarget)
        Release(FHtmlSite);
    FHtmlSite = nullptr;
}

void TOutput::ReleaseTarget()
{
    if (FTarget != FHtmlSite)
        Release(FTarget);
    FTarget = nullptr;
}

// Must be called from inside a catch block, since it reads and rethrows the current exception. If
// in one run the target fails and then an export copy, the target's failure is kept for
// RaisePending and the copy's goes into the error log.
void TOutput::HandleException()
{
    if (FIsErrExec) {
        // The error page cannot fail into another error page.
        FExecException = nullptr;
        return;
    }
    if (InExecute && !FExecException) {
        FExecException = std::current_exception();
        return;
    }
    try {
        throw;
    } catch (const std::exception &error) {
        FSession.ErrorLog().Enter(error, nullptr);
    }
}

void TOutput::RaisePending()
{
    // The field is emptied before the throw, so the next run does not raise the same failure
    // again.
    if (FExecException)
        std::rethrow_exception(std::exchange(FExecException, nullptr));
}

void TOutput::Execute(const TXMLDOMDocument &document)
{
    try {
        // Comes first, because the media made below are built from FDocument.
        KeepDocument(document, true);
        TTargetName &target = FSession.TargetName();
        target.SetIsError(FIsErrExec);
        const QString fileName = target.Auto();
        ReleaseSite();
        ReleaseTarget();
        // The page medium is made for other target types too: the packer, the server and the
        // browser work from it.
        FHtmlSite = Own(std::make_unique<THtmlMedium>(target.HtmlName(), FDocument, FEncoding));
        FHtmlSite->SetIsError(FIsErrExec);
        // This inner block keeps a failed target from stopping the export copies, the logs and the
        // browser update.
        try {
            bool stored = false;
            if (FSession.CanSaveFile(fileName) && ExportByPlugin(fileName)) {
                FTarget = Own(std::make_unique<TFileMedium>(target.Name(), fileName));
                stored = true;
            } else {
                // Made even when no file is written, so that the result can be served from memory.
                // For an HTML target of the same name this is the page medium itself.
                FTarget = CreateMedium(target.FileType(), target.Name());
                FTarget->SetIsError(FIsErrExec);
                if (OutMode() != omNoFile && FSession.CanSaveFile(fileName)) {
                    FSession.BeforeSaveFile(fileName);
                    FTarget->SaveToFile(fileName);
                    stored = true;
                }
            }
            if (FSession.ServerPresent() || FSession.HasProvider())
                Register(FTarget);
            if (stored)
                target.SetStored(fileName);
        } catch (...) {
            HandleException();
        }
        // The loop runs over a copy of the list, so changes made to it while saving do not disturb
        // the iteration. Each name has its own try, so one failed copy does not cost the others.
        for (const QString &name : QStringList(FExportList)) {
            try {
                SaveAs(document, name);
            } catch (...) {
                HandleException();
            }
        }
        // The error page writes no logs; OutErrors has seen to the error log before starting it.
        if (!FIsErrExec)
            SaveLogs();
        // The server gets the new data before the browser is sent to its URL, or the browser could
        // load the previous result.
        HandServerData();
        RefreshBrowser();
    } catch (...) {
        HandleException();
    }
    RaisePending();
}

TMedium *TOutput::CreateMedium(TFileType type, const QString &name)
{
    switch (type) {
    case ftUnknown:
    case ftEmpty:
    case ftNone:
    case ftXml:
    case ftHtml:
    case ftHta:
        // Sharing needs the same name. With the page medium named "a.html", a copy saved as
        // "b.html" gets a medium of its own.
        if (FHtmlSite && FHtmlSite->Name() == name)
            return FHtmlSite;
        return Own(std::make_unique<THtmlMedium>(name, FDocument, FEncoding));
    case ftText:
        return Own(
            std::make_unique<TTxtMedium>(name, FDocument ? TextContent(*FDocument) : QString(), FEncoding));
    case ftMht:
        return Own(std::make_unique<TMhtMedium>(name, Pack().Message()));
    case ftPdf: {
        auto stream = std::make_shared<QBuffer>();
        // QBuffer accepts new data only while closed, so the content is set before opening.
        stream->setData(Pdf());
        stream->open(QIODevice::ReadOnly);
        return Own(std::make_unique<TPdfMedium>(name, std::move(stream)));
    }
    case ftEmf:
        return Own(std::make_unique<TBinMedium>(name, Emf()));
    case ftBmp:
        return Own(std::make_unique<TBinMedium>(name, Encoded(GetPainter().GetBitmap(), "bmp")));
    case ftGif:
        return Own(std::make_unique<TBinMedium>(name, EncodeGif(GetPainter().GetBitmap())));
    case ftJpeg:
        return Own(std::make_unique<TBinMedium>(name, Encoded(GetPainter().GetBitmap(), "jpeg")));
    case ftPing:
        return Own(std::make_unique<TBinMedium>(name, Png(GetPainter().GetBitmap())));
    // Types without a writer, ftSvg and ftIco among them, end here, although BrowserShows lists
    // them.
    default:
        throw EZelError(Tr("Dateien mit der Endung \"%1\" werden (noch) nicht erstellt")
                            .arg(TFileTypeStrings::TypeName(type)));
    }
}

// The packer reads the served page when a server runs, so the page is registered and served first.
TMhtPacker &TOutput::Pack()
{
    // The message is packed once per document; further MHT copies reuse it until KeepDocument
    // drops the packer.
    if (FPacker)
        return *FPacker;
    ISessionServer *server = FSession.HttpServer();
    if (server && FHtmlSite) {
        FHtmlSite = Register(FHtmlSite);
        HandServerData();
    }
    // With a server, two or more HTML media take TMhtPackerSrv and a single one TMhtPackerUrl.
    // Without a server, a provider leads to TMhtPackerPro whatever the count, and with neither the
    // bare HTML text is packed.
    if (FSession.HasProvider() && (FSession.Provider()->HtmlCount() > 1 || !server) && FHtmlSite) {
        if (server)
            FPacker = std::make_unique<TMhtPackerSrv>(FSession.Provider(), *server, *FHtmlSite);
        else
            FPacker = std::make_unique<TMhtPackerPro>(FSession.Provider(), *FHtmlSite);
    } else if (server && FHtmlSite) {
        FPacker = std::make_unique<TMhtPackerUrl>(*server, *FHtmlSite);
    } else {
        FPacker =
            std::make_unique<TMhtPackerHtml>(FDocument ? QString::fromUtf8(FDocument->Xml()) : QString());
    }
    FPacker->Execute();
    return *FPacker;
}

QByteArray TOutput::Pdf()
{
    TPdfInfo info;
    info.Title = FSession.Title;
    info.Producer = Software(FSession);
    info.CreationDate = QDateTime::currentDateTime();
    return AddPdfInfo(GetPainter().PdfData(FSession.PageSetup()), info);
}

QByteArray TOutput::Png(const QImage &bitmap)
{
    // An invalid time stamp is passed on as an empty text instead of a made-up time.
    const QString time = FSession.TimeStamp.isValid()
                             ? FSession.TimeStamp.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"))
                             : QString();
    return AddPngText(Encoded(bitmap, "png"), {{QStringLiteral("Title"), FSession.Title},
                                               {QStringLiteral("Author"), FSession.Author},
                                               {QStringLiteral("Description"), FSession.Description},
                                               {QStringLiteral("Copyright"), FSession.Copyright},
                                               {QStringLiteral("Creation Time"), time},
                                               {QStringLiteral("Software"), Software(FSession)},
                                               {QStringLiteral("Comment"), FSession.Comment}});
}

QByteArray TOutput::Emf()
{
    TPaintBrowser &painter = GetPainter();
    const TPageSetup &setup = FSession.PageSetup();
    TEmfPaintDevice device(QSize(setup.PixelWidth(), setup.PixelHight()), setup.Dpi);
    QPainter canvas(&device);
    painter.Paint(canvas);
    // Painting has to be ended before the data is taken, so that the recorded picture is complete.
    canvas.end();
    return device.Data();
}

// Renders on first use and then serves every picture, PDF or print of the same document. A
// PrinterFactory set after that takes effect only with the next painter.
TPaintBrowser &TOutput::GetPainter()
{
    if (!FPainter) {
        FPainter = std::make_unique<TPaintBrowser>(FSession.PageSetup(), QString());
        if (PrinterFactory)
            FPainter->PrinterFactory = PrinterFactory;
        ShowInBrowser(*FPainter);
    }
    return *FPainter;
}

// A stored MHT target is printed from its file, provided nothing has been rendered yet; in all
// other cases the usual painter is used. The painter made here is kept, so later calls of
// GetPainter get it too.
TPaintBrowser &TOutput::GetPrintPainter()
{
    const QString stored = FSession.TargetName().Stored();
    if (FPainter || OutMode() == omNoFile || FSession.TargetName().FileType() != ftMht || stored.isEmpty())
        return GetPainter();
    FPainter = std::make_unique<TPaintBrowser>(FSession.PageSetup(), QString());
    if (PrinterFactory)
        FPainter->PrinterFactory = PrinterFactory;
    FPainter->Navigate(QUrl::fromLocalFile(stored));
    return *FPainter;
}

void TOutput::HandServerData()
{
    ISessionServer *server = FSession.HttpServer();
    if (!server)
        return;
    const QStringList folders{FolderPart(FSession.TargetName().Auto()),
                              FSession.ProviderPath().Expand(QString()), FSession.TemplateFolder()};
    server->SetData(FSession.Provider(), folders);
}

void TOutput::ShowInBrowser(TBrowser &browser)
{
    // Outside omAll, GetLink gives bare media names, which no file stands behind. The page is
    // therefore registered and the server asked for before loading.
    if (FSession.HasProvider() && FSession.TargetPath().Lock() && FHtmlSite && OutMode() != omAll) {
        FHtmlSite = Register(FHtmlSite);
        FSession.InvokeHttpServer(true, true);
    }
    HandServerData();
    // Asked for only now, because the call above may have changed whether there is a server.
    // Without one the text is loaded with the target's folder as base, so that relative references
    // resolve there.
    ISessionServer *server = FSession.HttpServer();
    if (server && FHtmlSite)
        browser.Navigate(QUrl(server->URL() + FHtmlSite->Name()));
    else if (FDocument)
        browser.LoadFromText(QString::fromUtf8(FDocument->Xml()),
                             QUrl::fromLocalFile(FolderPart(FSession.TargetName().Auto())));
    else
        browser.Blank();
}

void TOutput::RefreshBrowser()
{
    if (!FBrowser)
        return;
    const QString stored = FSession.TargetName().Stored();
    // A stored file is shown from disk, except an HTA, which goes through ShowInBrowser like a
    // result without a file.
    if (OutMode() != omNoFile && FSession.TargetName().FileType() != ftHta && !stored.isEmpty())
        FBrowser->Navigate(QUrl::fromLocalFile(stored));
    else
        ShowInBrowser(*FBrowser);
}

void TOutput::SetBrowser(QWebEngineView *view)
{
    // The old control is let go before the new one is wrapped, and the current result appears at
    // once. An attached control also counts in CanServe, so this call can change what OutMode
    // answers.
    FBrowser.reset();
    if (!view)
        return;
    FBrowser = std::make_unique<TBrowser>(*view);
    RefreshBrowser();
}

QWebEngineView *TOutput::Browser() const
{
    return FBrowser ? FBrowser->Browser() : nullptr;
}

void TOutput::SaveAs(const TXMLDOMDocument &document, const QString &fileName)
{
    KeepDocument(document);
    // A name without a known type falls back to ftNone, which CreateMedium turns into the HTML
    // page.
    const TFileType type = TFileTypeStrings::FileType(fileName, ftNone);
    const QString expanded = FSession.TargetPath().Expand(fileName);
    if (!FSession.CanSaveFile(expanded))
        return;
    TMedium *medium = nullptr;
    if (ExportByPlugin(expanded)) {
        medium = Own(std::make_unique<TFileMedium>(fileName, expanded));
    } else {
        medium = CreateMedium(type, fileName);
        FSession.BeforeSaveFile(expanded);
        medium->SaveToFile(expanded);
    }
    if (FSession.ServerPresent() || FSession.HasProvider())
        Register(medium);
    else if (medium != FHtmlSite)
        Release(medium);
}

void TOutput::SaveMedium(TMedium &medium, const QString &fileName)
{
    if (OutMode() != omAll)
        return;
    const QString expanded = FSession.ProviderPath().Expand(fileName);
    if (!FSession.CanSaveFile(expanded))
        return;
    FSession.BeforeSaveFile(expanded);
    medium.SaveToFile(expanded);
}

QString TOutput::GetLink(const TMedium *target)
{
    if (!target)
        return QString();
    // The link depends on the target's folder, so the folder is locked before any link is given
    // out.
    FSession.TargetPath().SetLock();
    if (OutMode() != omAll)
        return target->Name();
    // Needs the medium's file to be stored already. For a target in "C:/out" and a medium stored
    // as "C:/out/img/a.png" the link is "img/a.png".
    return QDir(FolderPart(FSession.TargetName().PathInfo())).relativeFilePath(target->Stored());
}

bool TOutput::SendToShell()
{
    if (OutMode() == omNoFile) {
        ISessionServer *server = FSession.HttpServer();
        if (!server || !FTarget)
            return false;
        return ShellOpen(server->URL() + FTarget->Name());
    }
    const QString stored = FSession.TargetName().Stored();
    return !stored.isEmpty() && ShellOpen(stored);
}

void TOutput::SendToBrowser(const QString &text)
{
    if (FBrowser)
        FBrowser->LoadFromText(text);
}

void TOutput::ShowDocument(const TXMLDOMDocument &document)
{
    if (FBrowser)
        FBrowser->LoadFromDom(document);
}

void TOutput::Print(const TXMLDOMDocument &document, bool preview, bool noPrompt)
{
    // Printing the document that was just output reuses its copy and its rendering; another
    // document replaces them first.
    KeepDocument(document);
    GetPrintPainter().Print(preview, noPrompt, FSession.PageSetup());
}

// True means the built-in writers must leave the file alone, also after a failure, which
// HandleException has then taken. False means that no plug-in claims the name.
bool TOutput::ExportByPlugin(const QString &fileName)
{
    TPlugins *plugins = FSource.Plugins();
    if (!plugins)
        return false;
    try {
        TPlugin *plugin = plugins->CanExport(fileName);
        if (!plugin)
            return false;
        FSession.BeforeSaveFile(fileName);
        plugin->Export(FDocument ? QString::fromUtf8(FDocument->Xml()) : QString(), fileName);
    } catch (...) {
        // A failed export is not tried again by the built-in writers.
        HandleException();
    }
    return true;
}

void TOutput::ExecuteErrorPage(const TXMLDOMDocument &report)
{
    ReleaseTarget();
    // While this is set, the media are marked as error output, the logs are skipped and
    // HandleException drops failures. It must be reset on both ways out, or the next normal run
    // would lose its errors.
    FIsErrExec = true;
    try {
        Execute(report);
    } catch (...) {
        FIsErrExec = false;
        throw;
    }
    FIsErrExec = false;
}

void TOutput::OutErrors()
{
    IErrorLog &log = FSession.ErrorLog();
    if (!log.HasErrors())
        return;
    // Stored is set by SaveLog, so a log already written by SaveLogs is not written twice.
    if (!FSession.ErrorStore().Stored)
        SaveLog(&log, FSession.ErrorStore(), QStringLiteral("Errors"), dfErrors);
    if (FShowError == seAll && log.FatalError()) {
        if (TXMLDOMDocument *report = log.HtmlReport(FSession.ErrorStore().Template)) {
            if (InExecute)
                ExecuteErrorPage(*report);
            else
                ShowDocument(*report);
        }
    }
    // The client is told last, when the log and the error page are in place.
    if (FSession.OnErrors && log.HasErrors())
        FSession.OnErrors(FSession.Level, log.Count());
}

// Every step catches its own failures so that the later ones still run; the three debug files
// share one block, where a failure skips the rest of them.
void TOutput::SaveLogs()
{
    try {
        if (!FSession.OutSourceFile.isEmpty())
            FSource.SaveToLogFile(FSession.OutSourceFile);
    } catch (...) {
        HandleException();
    }
    try {
        FSource.SaveToDebugFile(dfSource, QStringLiteral("Source"));
        FInclude.SaveToDebugFile(dfInclude, QStringLiteral("Include"));
        FDocum.SaveToDebugFile(dfResult, QStringLiteral("Result"));
    } catch (...) {
        HandleException();
    }
    SaveLog(FSession.Report(), FSession.ReportStore(), QStringLiteral("Report"), dfReport);
    SaveLog(FSession.Catalog(), FSession.CatalogStore(), QStringLiteral("Catalog"), dfCatalog);
    // Written after the source, the debug files, the report and the catalog, so that failures
    // entered while writing those are still in it.
    SaveLog(&FSession.ErrorLog(), FSession.ErrorStore(), QStringLiteral("Errors"), dfErrors);
    ISessionLog *sessionLog = FSession.SessionLog();
    if (sessionLog && sessionLog->IsIndependent())
        SaveLog(sessionLog, FSession.SessionStore(), QStringLiteral("Session"), dfSession);
}

void TOutput::SaveLog(ISiteLog *log, TLogStore &store, const QString &name, int debugSwitch)
{
    if (!log)
        return;
    try {
        // A store without a telling file name counts as XML. The comparisons with ftXml rely on
        // the order of the TFileType values.
        const TFileType type = TFileTypeStrings::FileType(store.Value(), ftXml);
        // A page is made for an HTML file of the log, and for the store's browser control when it shows one.
        if (type > ftXml || (store.Browser() && store.ShowReport()))
            log->BuildHtml(type > ftXml);
        if (type == ftUnknown || type == ftText || type == ftXml)
            log->SaveToLogFile(store.Value());
        log->SaveToDebugFile(debugSwitch, name);
        // Reached only when every step succeeded; after a failure OutErrors still sees the log as
        // unwritten and tries again.
        store.Stored = true;
    } catch (...) {
        HandleException();
    }
}

std::unique_ptr<TMedium> TOutput::TakeSite()
{
    // If the page is also the target, this only clears the page pointer, so the medium survives to
    // be handed over.
    ReleaseSite();
    if (!FTarget)
        return nullptr;
    TMedium *target = std::exchange(FTarget, nullptr);
    if (!FSession.ServerPresent() && OutMode() == omAll && !target->Stored().isEmpty())
        target->Clean();
    // The caller becomes the owner either way: the medium comes from the output's own list or,
    // once registered, is unloaded from the provider.
    if (std::unique_ptr<TMedium> taken = Disown(target))
        return taken;
    return FSession.HasProvider() ? FSession.Provider()->Unload(target) : nullptr;
}
