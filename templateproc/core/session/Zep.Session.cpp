/*
 * Keeps the state of one template run and ties it to the runs nested in it. AssignTo equips a
 * child session with settings, folders, media and an index before its run; AssignFrom brings back
 * the numbering, the media and, after a run without an exit, the logs. The optional logs, the
 * media, the page setup and the script browser are made when first asked for. The logs in turn
 * read their stores, report folder and run level from the session.
 */
#include "templateproc/core/session/Zep.Session.h"
#include "templateproc/core/session/Zep.Report.Factory.h"

#include "templateproc/core/base/Zep.Errors.h"
#include "templateproc/core/media/PageSetup.h"
#include "templateproc/core/media/Zep.Provider.h"

#include <QCoreApplication>
#include <QDir>

// Members are built in the order of the header, so each path can refer to the ones declared before
// it. The error log gets the session while it is still being built, which works because the paths
// and stores come earlier; the optional logs do not exist yet at that point.
TSession::TSession(THttpServerFactory serverFactory, TScriptBrowserFactory scriptFactory)
    : FTemplPath(*this), FIncludePath(*this, FTemplPath), FSourcePath(*this, FTemplPath),
      FMediaPath(*this, FSourcePath, FTemplPath), FPluginPath(*this, FTemplPath),
      FTargetPath(*this, FTemplPath), FProviderPath(*this, FTargetPath), FReportPath(*this, FTargetPath),
      FTargetName(*this, FTargetPath), FReportStore(*this), FErrorStore(*this), FCatalogStore(*this),
      FSessionStore(*this), FServerFactory(std::move(serverFactory)),
      FScriptFactory(std::move(scriptFactory)), FErrorLog(TLogFactory::CreateErrorLog(*this))
{}

// Defined here because the header only declares TPageSetup, and the unique_ptr that holds it needs
// the complete type to delete it.
TSession::~TSession() = default;

// Resets what belongs to a single run. The debug switches, CreateReports, the limits, the event
// handlers and a running local server stay as they are.
void TSession::Clear()
{
    Template.clear();
    Title.clear();
    for (TPath *path : std::initializer_list<TPath *>{
             &FTemplPath, &FIncludePath, &FSourcePath, &FMediaPath, &FPluginPath, &FTargetPath,
             &FProviderPath, &FReportPath, &FTargetName, &FReportStore, &FErrorStore, &FCatalogStore})
        path->Clear();
    OutSourceFile.clear();
    PrintTemplate.clear();
    ZelVersion = vers30;
    Empty = true;
    HasBreaks = false;
    FReport.reset();
    FCatalog.reset();
    FSessionLog.reset();
    // The error log is emptied, not dropped, since ErrorLog hands out a reference without a test.
    FErrorLog->Clear();
    if (FPageSetup)
        FPageSetup->Clear();
    // Called on the shared object itself, so sessions that hold the same provider are affected
    // too.
    if (FProvider)
        FProvider->Clear();
    // A browser control stays with its store from run to run, and its log with it.
    for (TLogStore *store :
         std::initializer_list<TLogStore *>{&FReportStore, &FErrorStore, &FCatalogStore, &FSessionStore})
        if (store->Browser())
            store->Activate();
}

void TSession::AssignTo(TSession &child, TInhTypes inheritance)
{
    // A plain pointer: this session has to outlive the child's use of it, for instance in
    // MasterMode.
    child.FMaster = this;
    child.UseDom40 = UseDom40;
    child.PreserveWhiteSpace = PreserveWhiteSpace;
    child.SourceAsUtc = SourceAsUtc;
    child.NoSkip = NoSkip;
    child.MaxLevel = MaxLevel;
    child.MaxNesting = MaxNesting;
    child.MaxIterate = MaxIterate;
    child.CommandTimeout = CommandTimeout;
    child.CommandOutputLimit = CommandOutputLimit;
    if (!inheritance.contains(inhNoPath)) {
        child.FTemplPath.SetBySession(FTemplPath);
        child.FIncludePath.SetBySession(FIncludePath);
        child.FSourcePath.SetBySession(FSourcePath);
        child.FMediaPath.SetBySession(FMediaPath);
        child.FPluginPath.SetBySession(FPluginPath);
        child.FTargetPath.SetBySession(FTargetPath);
        child.FProviderPath.SetBySession(FProviderPath);
        child.FReportPath.SetBySession(FReportPath);
    }
    // While this session has no provider the child gets none either and makes its own on demand,
    // which AssignFrom can then take over.
    if (!inheritance.contains(inhNoProv))
        child.FProvider = FProvider;
    child.OnGetSource = OnGetSource;
    child.OnProgress = OnProgress;
    child.OnTransform = OnTransform;
    child.OnSaveFile = OnSaveFile;
    child.OnErrors = OnErrors;
    child.RenderLog = RenderLog;
    // The child does not get the server itself, only the knowledge that a shared one exists. A
    // private server alone is not announced.
    child.FServerPresent = ServerPresent();
    child.CreateReports = CreateReports;
    // The child logs only what its caller logs. Its session log is made as inherited, so it is
    // merged by AssignFrom and not written by itself. A catalog is not passed on.
    if (FReport)
        child.RequireReport();
    if (FSessionLog)
        child.RequireSessionLog(true);
    // Indexes are unique along the chain of calls. The first child of a fresh session gets 1 and
    // its own child 2; AssignFrom carries the 2 back, so the next child here gets 3. Without that
    // step 2 would be given twice.
    ++FNextIndex;
    child.FIndex = FNextIndex;
    child.FNextIndex = FNextIndex;
    child.Level = Level + 1;
    child.DirtySysInfo = true;
}

void TSession::AssignFrom(TSession &child, TInhTypes inheritance, bool noExit)
{
    // Numbering and media are taken back even when the run ended with an exit; only the logs
    // depend on noExit.
    if (!FProvider && !inheritance.contains(inhNoProv))
        FProvider = child.FProvider;
    FNextIndex = child.FNextIndex;
    if (!noExit)
        return;
    if (FReport && child.FReport) {
        // Both calls write to the current rule of this report, the target first and then the link
        // or offset, so they have to come before LeaveRule.
        FReport->RuleTarget(child.FTargetName.PathInfo());
        FReport->Include(child.FReport->Report());
    }
    if (child.FErrorLog->HasErrors())
        FErrorLog->Include(child.FErrorLog->Report());
    if (FSessionLog && child.FSessionLog)
        FSessionLog->Include(child.FSessionLog->Report());
}

std::shared_ptr<TProvider> TSession::Provider()
{
    if (!FProvider)
        FProvider = std::make_shared<TProvider>();
    return FProvider;
}

TPageSetup &TSession::PageSetup()
{
    if (!FPageSetup)
        FPageSetup = std::make_unique<TPageSetup>();
    return *FPageSetup;
}

IScriptBrowser *TSession::ScriptBrowser()
{
    // A factory that returned nothing is asked again at the next call.
    if (!FScriptBrowser && FScriptFactory)
        FScriptBrowser = FScriptFactory();
    return FScriptBrowser.get();
}

void TSession::SetVersion(const QString &value)
{
    if (!value.isEmpty())
        ZelVersion = StrToZelVers(value);
}

QString TSession::RuleNodeName(TRuleType ruleType) const
{
    return ZelPrefix + QLatin1Char(':') + TRuleStrings::AsString(ruleType);
}

void TSession::InvokeHttpServer(bool invoke, bool asPrivate)
{
    const bool wasPrivate = FServerIsPrivate;
    const bool runs = FHttpServer != nullptr;
    // A private start while a shared server runs leaves it shared, and a shared start always
    // clears the flag. A shared stop keeps the flag of a private server, which goes on running.
    if (asPrivate)
        FServerIsPrivate = invoke && (!runs || wasPrivate);
    else
        FServerIsPrivate = !invoke && runs && wasPrivate;
    // Compares with the flag as it was before the update above: only a stop of the same kind as
    // the running server ends it.
    if (!invoke && asPrivate == wasPrivate)
        FHttpServer.reset();
    if (invoke && !FHttpServer) {
        if (!FServerFactory)
            throw EZelError(
                QCoreApplication::translate("Zep.Session", "Der lokale HTTP-Server ist nicht verfügbar"));
        // The debug switch is read only when the server is made; a later SetDebug does not reach a
        // running one.
        FHttpServer = FServerFactory((FDebug & DebugHttpServer) != 0);
    }
}

bool TSession::ServerPresent() const
{
    return (FHttpServer && !FServerIsPrivate) || FServerPresent;
}

void TSession::SetOutSourceFile(const QString &fileName)
{
    // The first name wins until Clear empties it.
    if (OutSourceFile.isEmpty() && (CreateReports & ReportsNoSourceFile) == 0)
        OutSourceFile = fileName;
}

void TSession::OnReportSave(int level, const QString &fileName)
{
    if (OnSaveFile)
        OnSaveFile(level, fileName);
    if (FSessionLog)
        FSessionLog->Add(fileName);
}

TOutMode TSession::MasterMode() const
{
    // An empty std::function would throw when called, so the handler is tested as well as the
    // master.
    return FMaster && FMaster->OutMode ? FMaster->OutMode() : omAll;
}

void TSession::SetDebug(int value)
{
    // Switches only add logs: clearing a bit leaves a log that was already made.
    FDebug = value;
    if (value & DebugReport)
        RequireReport();
    if (value & DebugCatalog)
        RequireCatalog();
    if (value & DebugSessionLog)
        RequireSessionLog(false);
}

std::unique_ptr<TXMLDOMDocument> TSession::RenderLogPage(const TXMLDOMDocument &log,
                                                         const QString &templateName, const QString &target,
                                                         int level, QObject *browser)
{
    // RenderLog is called untested and would throw when empty, so callers ask RendersLogPages
    // first.
    return RenderLog(TLogPage{*this, log, templateName, target, level, browser});
}

bool TSession::HasErrors() const
{
    return FErrorLog->HasErrors();
}

void TSession::RequireReport()
{
    if (!FReport)
        FReport = TLogFactory::CreateReport(*this);
}

void TSession::RequireCatalog()
{
    // Nested sessions have a level above 0, so for them the request passes without effect.
    if (!FCatalog && Level == 0)
        FCatalog = TLogFactory::CreateCatalog(*this);
}

void TSession::RequireSessionLog(bool inherited)
{
    // An existing log keeps its kind: a child with an inherited log stays dependent even when
    // SetDebug asks for an independent one.
    if (!FSessionLog)
        FSessionLog = TLogFactory::CreateSessionLog(*this, !inherited);
}

QString TSession::TemplateFolder() const
{
    return FTemplPath.Auto();
}

QString TSession::ReportFolder() const
{
    // The "*" stands in for a file name, so that there is a path whose folder part can be taken.
    return FolderPart(FReportPath.Expand(QStringLiteral("*")));
}

bool TSession::CanSaveFile(const QString &fileName)
{
    return !fileName.isEmpty() && !IsNullName(fileName) && !IsUrlName(fileName);
}

void TSession::BeforeSaveFile(const QString &fileName)
{
    // Comes before the folder is made, so the client and the session log know of the file even if
    // the step below throws.
    OnReportSave(Level, fileName);
    const QString folder = FolderPart(fileName);
    // A bare file name has no folder part and needs none. mkpath also succeeds when the folder
    // already exists.
    if (!folder.isEmpty() && !QDir().mkpath(folder))
        throw EZelError(
            QCoreApplication::translate("Zep.Session", "Das Verzeichnis \"%1\" kann nicht erstellt werden")
                .arg(folder));
}

bool TSession::HasDebug(int debugSwitch) const
{
    // Takes a bit number, not a mask like the constants of the header: 5 tests 0x20, the report
    // switch. The range check comes first because shifting a 32-bit value by 32 or more is
    // undefined.
    return debugSwitch >= 0 && debugSwitch < 32 && ((quint32(FDebug) >> debugSwitch) & 1u) != 0;
}

TSysInfo TSession::SysInfo() const
{
    // The result is a snapshot; changes made to the session afterwards do not show in it.
    TSysInfo info;
    info.TargetName = FTargetName.Value();
    info.Version = Version;
    info.Template = Template;
    info.Target = FTargetName.Stored();
    info.SourceFolder = FSourcePath.PathInfo();
    info.TargetFolder = FTargetPath.PathInfo();
    info.TemplateFolder = FTemplPath.PathInfo();
    info.IncludeFolder = FIncludePath.PathInfo();
    info.MediaFolder = FMediaPath.PathInfo();
    info.PluginFolder = FPluginPath.PathInfo();
    info.ProviderFolder = FProviderPath.PathInfo();
    info.ReportFolder = FReportPath.PathInfo();
    info.ZelVers = ZelVersion;
    info.ProcVersion = ProcVersion;
    info.TimeStamp = TimeStamp;
    info.SourceAsUtc = SourceAsUtc;
    info.Title = Title;
    info.Author = Author;
    info.Topic = Topic;
    info.Comment = Comment;
    info.Keywords = Keywords;
    info.Return = Return;
    return info;
}
