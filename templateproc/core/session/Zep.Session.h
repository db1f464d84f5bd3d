#pragma once

#include "templateproc/core/base/Zep.Report.Intf.h"
#include "templateproc/core/base/Zep.Rule.Types.h"
#include "templateproc/core/base/Zep.Script.Intf.h"
#include "templateproc/core/base/Zep.Types.h"
#include "templateproc/core/session/Zep.Paths.h"
#include "templateproc/core/session/Zep.Report.Owner.h"
#include "templateproc/core/xml/Zep.Base.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

class TPageSetup;
class TProvider;

// The local HTTP server as the session holds it: running while the object lives.
class ISessionServer
{
public:
    virtual ~ISessionServer() = default;
    // The base URL that a medium's name is appended to ("http://localhost:50080/").
    virtual QString URL() const = 0;
    // The provider whose media are served from now on, and the folders whose files are served for names
    // that are no medium (nothing outside them).
    virtual void SetData(std::shared_ptr<TProvider> provider, const QStringList &folders) = 0;
};

// Makes the local HTTP server; debug: the server writes debug lines.
using THttpServerFactory = std::function<std::unique_ptr<ISessionServer>(bool debug)>;

// Everything one run of the template processor needs besides its documents: debug switches, the folders
// and names where templates, includes, sources, media, plug-ins and results are read and written, the
// logs of the run, the local HTTP server, document properties, the language version, limits and the
// client's event handlers. A nested transformation runs in a child session that takes settings with
// AssignTo (the limits and time-outs among them, so that no nested run gets more than its caller) and hands
// results back with AssignFrom. Used by the thread of the run only.
class TSession : public ILogOwner, public IPathSession
{
public:
    // Debug switches read here.
    static constexpr int DebugReport = 0x20;
    static constexpr int DebugCatalog = 0x40;
    static constexpr int DebugSessionLog = 0x80;
    static constexpr int DebugHttpServer = 0x1000;
    // Bit of CreateReports: a file name for the store given by a rule is ignored.
    static constexpr int ReportsNoSourceFile = 4;
    // Set in a run that renders a log's HTML page: that run renders no pages of its own.
    static constexpr int ReportsNoHtml = 0x80;

    // The factories of the local HTTP server and of the script browser come from the program that hosts the
    // processor; without them the session has neither.
    explicit TSession(THttpServerFactory serverFactory = {}, TScriptBrowserFactory scriptFactory = {});
    virtual ~TSession();
    TSession(const TSession &) = delete;
    TSession &operator=(const TSession &) = delete;

    // Prepares a new run.
    void Clear();
    void AssignTo(TSession &child, TInhTypes inheritance);
    // Takes back the numbering of the sessions the child started, and the child's provider while this
    // session has none and the inheritance does not exclude it. With noExit (the child's run ended without
    // an exit) its logs are merged: the report records the child's target and takes its report, the error
    // log takes the child's errors, the session log the child's files.
    void AssignFrom(TSession &child, TInhTypes inheritance = {}, bool noExit = false);
    // "1.0", "2.0" or "3.0"; an empty text keeps the version.
    void SetVersion(const QString &value);
    // ZelPrefix + ":" + the rule's template name.
    QString RuleNodeName(TRuleType ruleType) const;
    // Starts or stops the local server. A private stop ends only a private server, a shared stop only a
    // shared one; a shared start makes a running private server shared.
    void InvokeHttpServer(bool invoke, bool asPrivate);
    bool HttpServerRuns() const { return FHttpServer != nullptr; }
    // The running server; nullptr when none runs.
    ISessionServer *HttpServer() const { return FHttpServer.get(); }
    bool ServerIsPrivate() const { return FServerIsPrivate; }
    // A non-private server runs here, or the client declared one.
    bool ServerPresent() const;
    void SetServerPresent(bool present) { FServerPresent = present; }
    // Taken only while none is set and CreateReports does not forbid it.
    void SetOutSourceFile(const QString &fileName);
    // Tells the client about a file written at a level and adds it to the session log.
    void OnReportSave(int level, const QString &fileName);
    // The output mode of the calling session; omAll without one.
    TOutMode MasterMode() const;

    int Debug() const { return FDebug; }
    // Stores the switches and makes the logs they ask for.
    void SetDebug(int value);
    // The logs on demand: each is made when missing. Only the outermost session keeps a catalog; a session
    // log taken over from a calling session (inherited) is not independent.
    void RequireReport() override;
    void RequireCatalog() override;
    void RequireSessionLog(bool inherited) override;
    bool HasReport() const { return FReport != nullptr; }
    bool HasCatalog() const { return FCatalog != nullptr; }
    bool HasSessionLog() const { return FSessionLog != nullptr; }
    // The logs; nullptr for those not made. The error log always exists.
    IErrorLog &ErrorLog() const { return *FErrorLog; }
    IReport *Report() const { return FReport.get(); }
    ISiteLog *Catalog() const { return FCatalog.get(); }
    ISessionLog *SessionLog() const { return FSessionLog.get(); }

    int SessionIndex() const { return FIndex; }
    TSession *Master() const { return FMaster; }

    // The media of the run, made on first use; shared with child sessions unless they exclude it.
    std::shared_ptr<TProvider> Provider() override;
    bool HasProvider() const override { return FProvider != nullptr; }
    // The page setup of printing and painting, made on first use.
    TPageSetup &PageSetup();
    // The browser that runs the scripts of javaScript, made on first use; nullptr when the session was
    // given no script browser factory.
    IScriptBrowser *ScriptBrowser();

    TTemplatePath &TemplatePath() { return FTemplPath; }
    TIncludePath &IncludePath() { return FIncludePath; }
    TSourcePath &SourcePath() { return FSourcePath; }
    TMediaPath &MediaPath() { return FMediaPath; }
    TIncludePath &PluginPath() { return FPluginPath; }
    TTargetPath &TargetPath() { return FTargetPath; }
    TOutputPath &ProviderPath() { return FProviderPath; }
    TOutputPath &ReportPath() override { return FReportPath; }
    TTargetName &TargetName() { return FTargetName; }
    TLogStore &ReportStore() override { return FReportStore; }
    TLogStore &ErrorStore() override { return FErrorStore; }
    TLogStore &CatalogStore() override { return FCatalogStore; }
    TLogStore &SessionStore() override { return FSessionStore; }

    // IBaseSession
    bool PreserveWS() const override { return PreserveWhiteSpace; }
    QString TemplateFolder() const override;
    QString ReportFolder() const override;
    // False for an empty name, a "null:" name or a URL.
    bool CanSaveFile(const QString &fileName) override;
    // Tells the client, then creates the file's folder with its missing parents.
    void BeforeSaveFile(const QString &fileName) override;
    bool HasDebug(int debugSwitch) const override;
    int Index() const override { return FIndex; }
    TSysInfo SysInfo() const override;

    // ILogOwner
    int RunLevel() const override { return Level; }
    quint64 RunTime() const override { return ExecTime; }
    bool RendersLogPages() const override { return (CreateReports & ReportsNoHtml) == 0 && RenderLog; }
    std::unique_ptr<TXMLDOMDocument> RenderLogPage(const TXMLDOMDocument &log, const QString &templateName,
                                                   const QString &target, int level,
                                                   QObject *browser) override;

    // IPathSession
    void SysInfoChanged() override { DirtySysInfo = true; }
    bool NoFolderInherit() const override { return NoPathInherit; }
    QString TemplateFile() const override { return Template; }
    bool HasErrors() const override;

    TZelVers ZelVersion = vers10;
    QString ProcVersion;
    QString ZelPrefix;
    bool UseDom40 = false;
    bool PreserveWhiteSpace = true;
    bool SourceAsUtc = false;
    QDateTime TimeStamp;
    quint64 ExecTime = 0;
    QVariant Return;
    bool NoPathInherit = false;
    QString Title, Version, Author, Topic, Comment, Keywords, Description, Copyright;
    bool Empty = false;
    bool NoSkip = false;
    bool HasBreaks = false;
    bool DirtySysInfo = false;
    int Level = 0;
    int Nesting = 0;
    int MaxLevel = 20;
    int MaxNesting = 100;
    // The most copies an iterate rule makes: its count comes from the data, and a wrong value would
    // otherwise run until memory or time is exhausted.
    int MaxIterate = 100000;
    // The longest a console program of a run may take, in milliseconds: a program that waits for
    // something that never comes would otherwise hold the run for ever.
    int CommandTimeout = 60000;
    // The most bytes of a console program's output a run keeps by default: a program that writes without end
    // would otherwise fill the memory. The output becomes the text of a variable, which expressions read
    // from the stylesheets they are evaluated with, whose texts hold LongTextLimit bytes of UTF-8; a byte of
    // output decodes to three of them at the most.
    static constexpr qint64 DefaultCommandOutputLimit = 16 * 1024 * 1024;
    static_assert(3 * DefaultCommandOutputLimit <= LongTextLimit,
                  "what a run keeps of a program's output by default can be read by expressions");
    qint64 CommandOutputLimit = DefaultCommandOutputLimit;
    TMimeType MimeType = mimeXml;
    std::function<TOutMode()> OutMode;
    QString Template;
    QString OutSourceFile;
    QString PrintTemplate;
    int CreateReports = 0;
    TOnGetSource OnGetSource;
    TOnProgress OnProgress;
    TOnTransform OnTransform;
    TOnSaveFile OnSaveFile;
    TOnErrors OnErrors;
    // How the logs render their HTML pages; the processor that owns the session sets it, without it logs
    // render none.
    TRenderLog RenderLog;

private:
    int FDebug = 0;
    TTemplatePath FTemplPath;
    TIncludePath FIncludePath;
    TSourcePath FSourcePath;
    TMediaPath FMediaPath;
    TIncludePath FPluginPath;
    TTargetPath FTargetPath;
    TOutputPath FProviderPath;
    TOutputPath FReportPath;
    TTargetName FTargetName;
    TReportStore FReportStore;
    TErrorLogStore FErrorStore;
    TCatalogStore FCatalogStore;
    TSessionLogStore FSessionStore;
    THttpServerFactory FServerFactory;
    std::unique_ptr<ISessionServer> FHttpServer;
    TScriptBrowserFactory FScriptFactory;
    std::unique_ptr<IScriptBrowser> FScriptBrowser;
    bool FServerIsPrivate = false;
    int FIndex = 0;
    int FNextIndex = 0;
    TSession *FMaster = nullptr;
    bool FServerPresent = false;
    std::shared_ptr<TProvider> FProvider;
    std::unique_ptr<TPageSetup> FPageSetup;
    // Last, so that the logs go before the stores and paths they read.
    std::unique_ptr<IErrorLog> FErrorLog;
    std::unique_ptr<IReport> FReport;
    std::unique_ptr<ISiteLog> FCatalog;
    std::unique_ptr<ISessionLog> FSessionLog;
};
