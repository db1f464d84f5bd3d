#pragma once

#include "foundation/base/StreamToText.h"
#include "templateproc/core/base/Zep.FileTypes.h"
#include "templateproc/core/base/Zep.Types.h"
#include "templateproc/rules/Zep.Output.Intf.h"

#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <vector>

class ISiteLog;
class QPrinter;
class QWebEngineView;
class TBrowser;
class TLogStore;
class TMedium;
class TMhtPacker;
class TPaintBrowser;
class TSession;
class TSource;
class TXMLDOMDocument;
class TZelBase;

// The output of a template document's runs: turns the result document into what the caller asked for
// by the target's file type (the page itself, text, an MHT archive, a PDF, an EMF, BMP, GIF, JPEG or PNG
// picture of the rendered page), writes it as a file or keeps it in memory for the local HTTP server
// (the output mode), shows it in the caller's browser control, prints it, opens it in the shell, saves
// further copies, writes the run logs and debug files, and turns failures during output into entries of
// the error log or one exception raised when the output is complete.
//
// Media: the page medium (the result as HTML) and the target medium (the result in the target's type,
// the page medium itself for HTML targets) stay until the next Execute or Clear; registered with the
// session's provider they belong to it, otherwise to the output. Rendering goes through an off-screen
// browser of the session's page setup. Used on the run's thread only (the main thread: it renders).
class TOutput : public IOutput
{
public:
    // The session, the data store and the documents of the template and the include store must outlive
    // the output. Installs the output mode as the session's OutMode callback.
    TOutput(TSession &session, TSource &source, TZelBase &docum, TZelBase &include);
    ~TOutput() override;
    TOutput(const TOutput &) = delete;
    TOutput &operator=(const TOutput &) = delete;

    // IOutput
    TShowError ShowError() const override { return FShowError; }
    // Writes the template as the debug file "Template" (debug switch 1).
    void SaveTemplate(const TXMLDOMDocument &document) override;
    void SetEncoding(TTextEncoding encoding) override
    {
        FEncoding = encoding == teUnknown ? teUtf8 : encoding;
    }
    // Outputs a result: the page and target media, the target file unless the mode writes none, the
    // copies of the export list, the logs, the server's data and the caller's browser. The first failure
    // during a run (InExecute) is raised at the end, after all of that; later ones and those outside a
    // run go into the error log.
    void Execute(const TXMLDOMDocument &document) override;

    // Frees a kept failure, the renderer and the packer, the export list, the media the output owns and
    // the document.
    void Clear();
    // Saves the document once more under fileName (expanded in the target folder), by its type.
    void SaveAs(const TXMLDOMDocument &document, const QString &fileName);
    // A provided medium as a file of the provider folder; only in omAll.
    void SaveMedium(TMedium &medium, const QString &fileName) override;
    // The text a referencing element gets for the medium: its name unless the mode is omAll, then the
    // path of its file relative to the target's folder. Locks the target folder.
    QString GetLink(const TMedium *target) override;
    // Opens the result in the shell: in omNoFile the server's URL of the target (nothing without a
    // running server), else the stored target file. False when nothing was opened.
    bool SendToShell();
    // HTML text or a document into the caller's browser control; nothing without one.
    void SendToBrowser(const QString &text);
    void ShowDocument(const TXMLDOMDocument &document);
    // Prints the document with the session's page setup, with preview or not, through the printer
    // dialog unless noPrompt.
    void Print(const TXMLDOMDocument &document, bool preview, bool noPrompt);
    // After a run: writes the error log when it has errors and was not written, replaces the result by
    // the error page when an error arose outside the rules (seAll), and tells the client.
    void OutErrors();
    // The data store as OutSourceFile, the debug files and the run logs.
    void SaveLogs();
    // Hands the target medium to the caller (a calling run merges it) and forgets it and the page.
    std::unique_ptr<TMedium> TakeSite();
    // Attaches the caller's browser control, which then shows each result; nullptr detaches it.
    void SetBrowser(QWebEngineView *view);
    QWebEngineView *Browser() const;
    // Further file names the result is saved as.
    QStringList &ExportList() override { return FExportList; }
    // What this output writes; the session asks it through its OutMode callback.
    TOutMode OutMode() const;
    // The medium of the result in the file type, named name, held by the output.
    TMedium *CreateMedium(TFileType type, const QString &name);

    TMedium *HtmlSite() const { return FHtmlSite; }
    TMedium *Target() const { return FTarget; }
    bool InExecute = false;
    TCreateFiles CreateFiles = cfAuto;
    TCreateFiles CreateFilesMode() const override { return CreateFiles; }
    TTextEncoding Encoding() const { return FEncoding; }
    void SetShowError(TShowError value) { FShowError = value; }
    // The printer of Print; the system's default printer unless set.
    std::function<std::unique_ptr<QPrinter>()> PrinterFactory;

private:
    void KeepDocument(const TXMLDOMDocument &document, bool newResult = false);
    bool CanServe() const;
    TMedium *Own(std::unique_ptr<TMedium> medium);
    // Takes the medium out of the output's own media; nullptr when the output does not own it.
    std::unique_ptr<TMedium> Disown(const TMedium *medium);
    // Hands a medium the output owns to the provider; answers the medium that stands for it there.
    TMedium *Register(TMedium *medium);
    void Release(TMedium *medium);
    void ReleaseSite();
    void ReleaseTarget();
    bool ExportByPlugin(const QString &fileName);
    void HandleException();
    void RaisePending();
    void ExecuteErrorPage(const TXMLDOMDocument &report);
    void SaveLog(ISiteLog *log, TLogStore &store, const QString &name, int debugSwitch);
    TPaintBrowser &GetPainter();
    TPaintBrowser &GetPrintPainter();
    void ShowInBrowser(TBrowser &browser);
    void RefreshBrowser();
    void HandServerData();
    TMhtPacker &Pack();
    QByteArray Pdf();
    QByteArray Png(const QImage &bitmap);
    QByteArray Emf();

    TSession &FSession;
    TSource &FSource;
    TZelBase &FDocum;
    TZelBase &FInclude;
    bool FIsErrExec = false;
    TTextEncoding FEncoding = teUtf8;
    std::shared_ptr<TXMLDOMDocument> FDocument;
    const TXMLDOMDocument *FGiven = nullptr; // the document FDocument was copied from
    std::unique_ptr<TMhtPacker> FPacker;
    std::unique_ptr<TPaintBrowser> FPainter;
    std::unique_ptr<TBrowser> FBrowser;
    TShowError FShowError = seAll;
    TMedium *FHtmlSite = nullptr;
    TMedium *FTarget = nullptr;
    // The media that no provider holds.
    std::vector<std::unique_ptr<TMedium>> FOwned;
    QStringList FExportList;
    std::exception_ptr FExecException;
};
