/*
 * Builds the processor from session, data store, include store, document and output, and turns
 * each operation into calls on these parts, which all share the one session. Loading fills the
 * document, adding sources fills the data store, and Execute runs the document and then lets the
 * output report the errors. Most operations go through Guarded, which logs an exception in the
 * session's error log; Execute does the same itself because it also has state to restore. Init and
 * Done bracket the parts' working life: the constructor and destructor call them once, and Clear
 * runs Done, resets the session and runs Init again.
 */
#include "templateproc/zep/Zelp.h"
#include "templateproc/zep/Zep.NestedZep.h"

#include "templateproc/browser/BrowserUtils.Script.h"
#include "templateproc/browser/BrowserUtils.h"
#include "templateproc/core/base/DebugOut.h"
#include "templateproc/core/base/Zep.Errors.h"
#include "templateproc/core/expr/Zep.Funct.Explore.h"
#include "templateproc/core/expr/Zep.Funct.Types.h"
#include "templateproc/core/media/Zep.Provider.h"
#include "templateproc/core/session/Zep.Include.h"
#include "templateproc/core/session/Zep.Session.h"
#include "templateproc/core/source/Zep.Source.h"
#include "templateproc/core/xml/XmlUtils.Document.h"
#include "templateproc/core/xml/XmlUtils.Enum.h"
#include "templateproc/core/xml/XmlUtils.Hex.h"
#include "templateproc/core/xml/Zep.Register.h"
#include "templateproc/document/Zep.Document.h"
#include "templateproc/document/Zep.LogPage.h"
#include "templateproc/output/Zep.Output.h"
#include "templateproc/output/Zep.Server.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QWebEngineView>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("Zelp", text);
}

// Debug switch of the trace of the facade's operations.
constexpr int DebugTrace = 0x2000;

// A log's page made by a nested run, and shown in the browser control its store gives.
std::unique_ptr<TXMLDOMDocument> RenderAndShowLogPage(const TLogPage &page)
{
    // The cast gives nullptr for a missing control or one of another type; the page is then only
    // returned, not shown.
    std::unique_ptr<TXMLDOMDocument> html = RenderLogPage(page);
    if (auto *view = qobject_cast<QWebEngineView *>(page.Browser); view && html)
        TBrowser(*view).LoadFromDom(*html);
    return html;
}

} // namespace

// The parts hold on to the session and to each other, so they are created in the order of their
// dependencies. Server and script browser are passed to the session as factory functions, so that
// it can create them without knowing the concrete classes.
TZep::TZep()
    : FSession(std::make_unique<TSession>([](bool debug) { return std::make_unique<TServer>(debug); },
                                          [] { return std::make_unique<TScriptBrowser>(); }))
{
    FSession->ProcVersion = QString::fromLatin1(ProcVersion);
    FSession->RenderLog = RenderAndShowLogPage;
    FSource = std::make_unique<TSource>(*FSession);
    FInclude = std::make_unique<TInclude>(*FSession);
    FDocument = std::make_unique<TDocument>(*FSession, *FSource, *FInclude);
    FOutput = std::make_unique<TOutput>(*FSession, *FSource, *FDocument, *FInclude);
    // Document and output need each other: the output gets the document in its constructor, the
    // document gets the output only now that it exists.
    FDocument->SetOutput(FOutput.get());
    RegisterNestedZep();
    Init();
}

// Done runs while all parts are still alive. The document's pointer is then cleared because
// members are destroyed in reverse order: the output goes first and would leave the document with
// a dangling pointer.
TZep::~TZep()
{
    Done();
    FDocument->SetOutput(nullptr);
}

std::unique_ptr<IZep> TZep::CreateZep()
{
    return std::make_unique<TZep>();
}

void TZep::Init()
{
    FDocument->Init();
    FSource->Init();
    FInclude->Init();
}

// Exactly the reverse of Init, so a part added to one belongs at the mirrored place in the other.
void TZep::Done()
{
    FInclude->Done();
    FSource->Done();
    FDocument->Done();
}

void TZep::Trace(const char *name)
{
    if (FSession->HasDebug(DebugTrace))
        DebugOut(QStringLiteral("ZEP.") + QLatin1String(name));
}

// The error is logged before OutErrors, so that the report already contains it. The bare throw
// passes on the original exception with its own type. Only exceptions derived from std::exception
// are handled; others pass through unlogged. A null traceName leaves out the trace, as the getters
// and setters do.
bool TZep::Guarded(const char *traceName, const std::function<void()> &action, bool passOn)
{
    if (traceName)
        Trace(traceName);
    try {
        action();
        return true;
    } catch (const std::exception &error) {
        FSession->ErrorLog().Enter(error, nullptr);
        FOutput->OutErrors();
        if (passOn)
            throw;
        return false;
    }
}

IErrorLog &TZep::GetErrorLog()
{
    return FSession->ErrorLog();
}

TXMLDOMDocument &TZep::GetXmlDocument()
{
    return FDocument->Document();
}

// The result is nullptr while the session keeps no report, so callers have to test it.
TXMLDOMDocument *TZep::Report()
{
    return FSession->Report() ? &FSession->Report()->Report() : nullptr;
}

QString TZep::Errors()
{
    return QString::fromUtf8(FSession->ErrorLog().Report().Xml());
}

void TZep::SetTarget(const QString &value)
{
    FSession->TargetName().SetByCall(value);
}

QString TZep::GetTarget()
{
    return FSession->TargetName().Value();
}

void TZep::SetBrowser(QWebEngineView *view)
{
    FOutput->SetBrowser(view);
}

QWebEngineView *TZep::GetBrowser()
{
    return FOutput->Browser();
}

void TZep::SetInput(const QString &value)
{
    FSession->SourcePath().SetByCall(value);
}

QString TZep::GetInput()
{
    return FSession->SourcePath().Value();
}

void TZep::SetOutput(const QString &value)
{
    FSession->TargetPath().SetByCall(value);
}

QString TZep::GetOutput()
{
    return FSession->TargetPath().Value();
}

// A failure is logged and passed on, so an empty result means that the document's text is empty or
// only white space.
QString TZep::Text()
{
    QString text;
    Guarded(nullptr, [&] { text = FDocument->Text().trimmed(); });
    return text;
}

void TZep::SetText(const QString &text)
{
    Guarded(nullptr, [&] { FDocument->SetText(text); });
}

QString TZep::Version()
{
    return ZelVersName(FSession->ZelVersion);
}

void TZep::SetVersion(const QString &value)
{
    FSession->SetVersion(value);
}

QString TZep::Template()
{
    return FSession->Template;
}

QString TZep::PrintTemplate()
{
    return FSession->PrintTemplate;
}

void TZep::SetPrintTemplate(const QString &value)
{
    FSession->PrintTemplate = value;
}

void TZep::Clear()
{
    Trace("Clear");
    // The parts are closed before the session they work on is reset, and opened again on the fresh
    // one. They stay the same objects, so the references between them remain valid.
    Done();
    FSession->Clear();
    BlankLogBrowser(FSession->ReportStore());
    BlankLogBrowser(FSession->ErrorStore());
    Init();
}

void TZep::BlankLogBrowser(const TLogStore &store)
{
    if (auto *view = qobject_cast<QWebEngineView *>(store.Browser()))
        view->setUrl(QUrl(QStringLiteral("about:blank")));
}

void TZep::LoadTemplate(const QString &fileName)
{
    Guarded("LoadTemplate", [&] {
        // The name is looked up first. When nothing is found, the stored template name is cleared
        // before the throw, so that Template() does not go on naming the previous one.
        const QString registered = GetTemplateFile(fileName);
        if (registered.isEmpty()) {
            FSession->Template.clear();
            throw EZelMiss();
        }
        const QString file = FSession->TemplatePath().Expand(registered);
        FSession->Template = file;
        // The template's path is set before Load, so that it is already known while the document
        // is read.
        FSession->TemplatePath().SetByLoad(file);
        FDocument->Load();
    });
}

void TZep::Include(const QString &value)
{
    Guarded("Include", [&] {
        if (!value.isEmpty())
            FInclude->Load(value);
    });
}

void TZep::AddSource(const QVariant &value, const QString &name)
{
    Guarded("AddSource", [&] {
        if (value.isNull())
            return;
        // Another processor is recognised by its interface and merged, before AddValue could treat
        // it as ordinary data. A null value or null pointer adds nothing and is no error.
        if (value.canConvert<IZepInst *>()) {
            if (IZepInst *other = value.value<IZepInst *>())
                MergeFrom(*other->GetInstance());
            return;
        }
        FSource->AddValue(value, name);
    });
}

void TZep::MergeFrom(TZep &other)
{
    // Merging a processor with itself would include its log and report in themselves.
    if (&other == this)
        return;
    FSession->ErrorLog().Include(other.FSession->ErrorLog().Report());
    if (FSession->Report() && other.FSession->Report())
        FSession->Report()->Include(other.FSession->Report()->Report());
    // Log and report are taken over in any case, the output only from a processor with a target.
    if (other.GetTarget().isEmpty())
        return;
    // The local shared pointer is declared before the lock and so outlives it; the lock holds
    // until the function ends. If the other processor has a provider, its contents are imported;
    // otherwise the site of its output is taken away from it and moved into this provider.
    const std::shared_ptr<TProvider> provider = FSession->Provider();
    TProviderLock lock(*provider);
    if (other.FSession->HasProvider())
        provider->Import(*other.FSession->Provider());
    else if (auto site = other.FOutput->TakeSite())
        provider->Add(std::move(site));
}

void TZep::AddSourceFile(const QString &fileName, TSrcFileType type)
{
    Guarded("AddSource", [&] { FSource->AddFile(fileName, type); });
}

QString TZep::EncodeSource(const QVariant &value, const QString &name)
{
    QString xml;
    Guarded("EncodeSource", [&] { xml = NodeXml(FSource->EncodeNode(value, name)); });
    return xml;
}

QString TZep::EncodeMedium(const QString &text)
{
    QString hex;
    Guarded("EncodeMedium", [&] { hex = StringToHexText(text); });
    return hex;
}

// Not guarded: an exception reaches the caller without being logged here.
void TZep::LoadPlugin(const QString &name, const QString &config)
{
    Trace("LoadPlugin");
    FSource->LoadPlugin(name, config);
}

void TZep::Print(bool preview, bool noPrompt)
{
    Guarded(
        "Print", [&] { FOutput->Print(FDocument->Document(), preview, noPrompt); }, false);
}

// After a fatal error, or with an empty name, nothing is saved and the caller gets no exception
// for it.
void TZep::SaveAs(const QString &fileName)
{
    Trace("SaveAs");
    if (!FSession->ErrorLog().FatalError() && !fileName.isEmpty())
        FOutput->SaveAs(FDocument->Document(), fileName);
}

void TZep::SendToShell()
{
    Trace("SendToShell");
    if (!FSession->ErrorLog().FatalError())
        FOutput->SendToShell();
}

QString TZep::Evaluate(const QString &expression)
{
    QString result;
    Guarded(
        nullptr,
        [&] {
            // Expressions are evaluated relative to the root element of the data store. The
            // context belongs to the document and keeps this node after the call.
            FDocument->Context().SourceNode = FSource->Document().DocumentElement();
            result = TExplorer::ExprValue(expression, &FSource->Expressions(), &FDocument->Context());
        },
        false);
    return result;
}

// The log is emptied first because Evaluate returns an empty text both for a failure and for an
// empty value; a fatal error in the log then can only come from this expression. The session stays
// at language 3.0 afterwards.
void TZep::ExpressionTest(const QString &expression)
{
    FSession->ErrorLog().Clear();
    FSession->ZelVersion = vers30;
    const QString result = Evaluate(expression);
    if (!FSession->ErrorLog().FatalError())
        FOutput->SendToBrowser(result);
}

QVariant TZep::GetVariable(const QString &name)
{
    return FSource->Variables().Find(name, QVariant());
}

void TZep::SetVariable(const QString &name, const QVariant &value)
{
    FSource->Variables().SetTo(name, value, 0);
}

bool TZep::Execute()
{
    Trace("Execute");
    bool result = true;
    FOutput->InExecute = true;
    try {
        // A fatal error from an earlier step, such as loading, skips the run but not the reporting
        // further down. A document without a root element means that no template is loaded; that
        // exception is logged by the handler below.
        if (!FSession->ErrorLog().FatalError()) {
            if (!FDocument->Document().DocumentElement())
                throw EZelMiss();
            result = FDocument->Execute();
        }
    } catch (const std::exception &error) {
        FSession->ErrorLog().Enter(error, nullptr);
        // The flag is reset before OutErrors on both paths, so the output reports the errors
        // outside the run. The database is freed only at level 0; a nested run leaves it to the
        // outer one.
        FOutput->InExecute = false;
        if (FSession->Level == 0)
            FSource->FreeDatabase();
        FOutput->OutErrors();
        throw;
    }
    FOutput->InExecute = false;
    if (FSession->Level == 0)
        FSource->FreeDatabase();
    FOutput->OutErrors();
    const IErrorLog &log = FSession->ErrorLog();
    // Errors that were only logged during the run still end in an exception. It is thrown outside
    // the try block and so is not logged itself: with three entries the message says 3, and the
    // log keeps three.
    if (log.HasErrors()) {
        if (log.Count() == 1)
            throw ETotalErr(Tr("Bei der Ausführung ist ein Fehler aufgetreten"));
        throw ETotalErr(Tr("Bei der Ausführung sind %1 Fehler aufgetreten").arg(log.Count()));
    }
    BlankLogBrowser(FSession->ErrorStore());
    return result;
}

// Calls no Clear, so that is up to the caller. Exceptions thrown here directly are not logged,
// while those from LoadTemplate, AddSourceFile and Execute already are.
void TZep::Transform(const QString &fileName)
{
    Trace("Transform");
    if (!QFileInfo::exists(fileName))
        throw EZelError(Tr("Datei \"%1\" nicht gefunden").arg(fileName));
    TProcInstr instructions;
    ReadProcInstr(fileName, instructions);
    if (instructions.IsMsoApp)
        throw EIsMsoErr();
    TProgInfo info;
    info.DocType = instructions.IsXml ? stXmlFile : stNull;
    info.Template = instructions.Template;
    info.Plugin = instructions.Plugin;
    TProgInfo registered;
    // The file's own instructions win and the registered program id only fills gaps: a file that
    // names a template but no plugin keeps its template and gets the registered plugin. The
    // registered document type counts only for a file that is not XML.
    if (!instructions.ProgId.isEmpty() && ReadProgIdInfo(instructions.ProgId, registered)) {
        if (info.Template.isEmpty())
            info.Template = registered.Template;
        if (info.Plugin.isEmpty())
            info.Plugin = registered.Plugin;
        if (!instructions.IsXml)
            info.DocType = registered.DocType;
    }
    if (info.Template.isEmpty())
        throw EZelMiss();
    LoadTemplate(info.Template);
    // The plugin is loaded before the file is added, so that it is already there when the data
    // store takes the file.
    if (!info.Plugin.isEmpty())
        LoadPlugin(info.Plugin, QString());
    AddSourceFile(fileName, info.DocType);
    Execute();
}

QVariant TZep::GetOption(TOption option)
{
    QVariant value;
    Guarded(nullptr, [&] { value = ReadOption(OptionParts(), option); });
    return value;
}

void TZep::SetOption(TOption option, const QVariant &value)
{
    Guarded(nullptr, [&] { WriteOption(OptionParts(), option, value); });
}

// An option can belong to any of these four parts, so reading and writing get them together; the
// include store is not among them.
TOptionParts TZep::OptionParts()
{
    return {*FSession, *FSource, *FDocument, *FOutput};
}
