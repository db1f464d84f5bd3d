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

// The host program's version "a.bb.c.d"; empty when it has none.
QString AppVersion()
{
    const QStringList parts = QCoreApplication::applicationVersion().split(QLatin1Char('.'));
    if (parts.size() != 4)
        return QString();
    std::array<int, 4> numbers{};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        numbers[i] = parts[i].toInt(&ok);
        if (!ok)
            return QString();
    }
    return QString::asprintf("%d.%.2d.%d.%d", numbers[0], numbers[1], numbers[2], numbers[3]);
}

// An option's ordinal of an enumeration; another number is refused.
template <class T>
T OptionEnum(TOption option, const QVariant &value)
{
    const int ordinal = value.toInt();
    if (ordinal < 0 || ordinal >= TEnumInfo<T>::DeclaredCount)
        throw EZelError(Tr("Der Wert %1 ist für die Option \"%2\" ungültig")
                            .arg(value.toString(), TOptionStrings::AsString(option)));
    return T(ordinal);
}

QWebEngineView *ViewOf(const QVariant &value)
{
    return qobject_cast<QWebEngineView *>(value.value<QObject *>());
}

// A log's page made by a nested run, and shown in the browser control its store gives.
std::unique_ptr<TXMLDOMDocument> RenderAndShowLogPage(const TLogPage &page)
{
    std::unique_ptr<TXMLDOMDocument> html = RenderLogPage(page);
    if (auto *view = qobject_cast<QWebEngineView *>(page.Browser); view && html)
        TBrowser(*view).LoadFromDom(*html);
    return html;
}

} // namespace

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
    FDocument->SetOutput(FOutput.get());
    RegisterNestedZep();
    Init();
}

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
        const QString registered = GetTemplateFile(fileName);
        if (registered.isEmpty()) {
            FSession->Template.clear();
            throw EZelMiss();
        }
        const QString file = FSession->TemplatePath().Expand(registered);
        FSession->Template = file;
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
    if (&other == this)
        return;
    FSession->ErrorLog().Include(other.FSession->ErrorLog().Report());
    if (FSession->Report() && other.FSession->Report())
        FSession->Report()->Include(other.FSession->Report()->Report());
    if (other.GetTarget().isEmpty())
        return;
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
            FDocument->Context().SourceNode = FSource->Document().DocumentElement();
            result = TExplorer::ExprValue(expression, &FSource->Expressions(), &FDocument->Context());
        },
        false);
    return result;
}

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
        if (!FSession->ErrorLog().FatalError()) {
            if (!FDocument->Document().DocumentElement())
                throw EZelMiss();
            result = FDocument->Execute();
        }
    } catch (const std::exception &error) {
        FSession->ErrorLog().Enter(error, nullptr);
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
    if (log.HasErrors()) {
        if (log.Count() == 1)
            throw ETotalErr(Tr("Bei der Ausführung ist ein Fehler aufgetreten"));
        throw ETotalErr(Tr("Bei der Ausführung sind %1 Fehler aufgetreten").arg(log.Count()));
    }
    BlankLogBrowser(FSession->ErrorStore());
    return result;
}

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
    if (!info.Plugin.isEmpty())
        LoadPlugin(info.Plugin, QString());
    AddSourceFile(fileName, info.DocType);
    Execute();
}

void TZep::CannotWrite(TOption option)
{
    throw EZelError(
        Tr("Der Option \"%1\" kann kein Wert zugewiesen werden").arg(TOptionStrings::AsString(option)));
}

QVariant TZep::GetOption(TOption option)
{
    QVariant value;
    Guarded(nullptr, [&] {
        TSession &s = *FSession;
        switch (option) {
        case optUseMSXML40:
            value = s.UseDom40;
            break;
        case optPresWhiteSpace:
            value = s.PreserveWhiteSpace;
            break;
        case optCreateFiles:
            value = int(FOutput->CreateFiles);
            break;
        case optCreateReports:
            value = qint32(s.CreateReports);
            break;
        case optInputPath:
            value = s.SourcePath().PathInfo();
            break;
        case optOutputPath:
            value = s.TargetPath().PathInfo();
            break;
        case optReportPath:
            value = s.ReportPath().PathInfo();
            break;
        case optProviderPath:
            value = s.ProviderPath().PathInfo();
            break;
        case optSourceOutFile:
            value = s.OutSourceFile;
            break;
        case optPrintTemplate:
            value = s.PrintTemplate;
            break;
        case optSourceDocument:
            value = QVariant::fromValue(FSource->Document().DocumentElement());
            break;
        case optSourceXML:
            value = QString::fromUtf8(FSource->Document().Xml());
            break;
        case optZelVersion:
            value = ZelVersName(s.ZelVersion);
            break;
        case optProcVersion:
            value = QString::fromLatin1(ProcVersion);
            break;
        case optAppVersion:
            value = AppVersion();
            break;
        case optDefaultValue:
            value = FDocument->Context().Default;
            break;
        case optFormatString:
            value = FDocument->Context().FormatN;
            break;
        case optExecuteTime:
            value = quint64(s.ExecTime);
            break;
        case optTimeStamp:
            value = s.TimeStamp;
            break;
        case optSourceAsUtc:
            value = s.SourceAsUtc;
            break;
        case optBrowserText:
            throw EZelError(
                Tr("Die Option \"%1\" kann nicht gelesen werden").arg(TOptionStrings::AsString(option)));
        case optInvokeHttpServer:
            value = s.HttpServerRuns();
            break;
        case optServerPresent:
            value = s.ServerPresent();
            break;
        case optShowErrors:
            value = int(FOutput->ShowError());
            break;
        case optErrorTemplate:
            value = s.ErrorStore().Template;
            break;
        case optErrorBrowser:
            value = QVariant::fromValue(s.ErrorStore().Browser());
            break;
        case optErrorOutFile:
            value = s.ErrorStore().Value();
            break;
        case optReportTemplate:
            value = s.ReportStore().Template;
            break;
        case optReportBrowser:
            value = QVariant::fromValue(s.ReportStore().Browser());
            break;
        case optReportOutFile:
            value = s.ReportStore().Value();
            break;
        case optDebugOptions:
            value = qint32(s.Debug());
            break;
        case optNoSkip:
            value = s.NoSkip;
            break;
        case optMediaPath:
            value = s.MediaPath().Value();
            break;
        case optTemplatePath:
            value = s.TemplatePath().Value();
            break;
        case optIncludePath:
            value = s.IncludePath().PathInfo();
            break;
        case optPluginPath:
            value = s.PluginPath().PathInfo();
            break;
        case optDefaultTarget:
            value = s.TargetName().Default();
            break;
        case optCatalogOutFile:
            value = s.CatalogStore().Value();
            break;
        case optSessionOutFile:
            value = s.SessionStore().Value();
            break;
        case optTextAsStringValue:
            value = FDocument->TextAsStringValue;
            break;
        case optMaxNesting:
            value = qint32(s.MaxNesting);
            break;
        case optMaxLevel:
            value = qint32(s.MaxLevel);
            break;
        case optCommandTimeout:
            value = qint32(s.CommandTimeout);
            break;
        case optCommandOutputLimit:
            value = qint64(s.CommandOutputLimit);
            break;
        default:
            throw EZelError(Tr("Die Option %1 ist nicht definiert").arg(int(option)));
        }
    });
    return value;
}

void TZep::SetOption(TOption option, const QVariant &value)
{
    Guarded(nullptr, [&] {
        TSession &s = *FSession;
        const QString text = value.toString();
        switch (option) {
        case optUseMSXML40:
            s.UseDom40 = value.toBool();
            break;
        case optPresWhiteSpace:
            s.PreserveWhiteSpace = value.toBool();
            break;
        case optCreateFiles:
            FOutput->CreateFiles = OptionEnum<TCreateFiles>(option, value);
            break;
        case optCreateReports:
            s.CreateReports = value.toInt();
            break;
        case optInputPath:
            s.SourcePath().SetByCall(text);
            break;
        case optOutputPath:
            s.TargetPath().SetByCall(text);
            break;
        case optReportPath:
            s.ReportPath().SetByCall(text);
            break;
        case optProviderPath:
            s.ProviderPath().SetByCall(text);
            break;
        case optSourceOutFile:
            s.OutSourceFile = text;
            break;
        case optPrintTemplate:
            s.PrintTemplate = text;
            break;
        case optSourceDocument:
            if (!FSource->Replace(value))
                throw EZelError(Tr("Die Datenquelle kann nicht ersetzt werden"));
            break;
        case optZelVersion:
            s.SetVersion(text);
            break;
        case optDefaultValue:
            FDocument->Context().Default = text;
            break;
        case optFormatString:
            FDocument->Context().SetFormat(text);
            break;
        case optSourceAsUtc:
            s.SourceAsUtc = value.toBool();
            break;
        case optBrowserText:
            FOutput->SendToBrowser(text);
            break;
        case optInvokeHttpServer:
            s.InvokeHttpServer(value.toBool(), false);
            break;
        case optServerPresent:
            s.SetServerPresent(value.toBool());
            break;
        case optShowErrors:
            FOutput->SetShowError(OptionEnum<TShowError>(option, value));
            break;
        case optErrorTemplate:
            s.ErrorStore().Template = text;
            break;
        case optErrorBrowser:
            s.ErrorStore().SetBrowser(ViewOf(value));
            break;
        case optErrorOutFile:
            s.ErrorStore().SetByCall(text);
            break;
        case optReportTemplate:
            s.ReportStore().Template = text;
            break;
        case optReportBrowser:
            s.ReportStore().SetBrowser(ViewOf(value));
            break;
        case optReportOutFile:
            s.ReportStore().SetByCall(text);
            break;
        case optDebugOptions:
            s.SetDebug(value.toInt());
            break;
        case optNoSkip:
            s.NoSkip = value.toBool();
            break;
        case optMediaPath:
            s.MediaPath().SetByCall(text);
            break;
        case optTemplatePath:
            s.TemplatePath().SetByCall(text);
            break;
        case optIncludePath:
            s.IncludePath().SetByCall(text);
            break;
        case optPluginPath:
            s.PluginPath().SetByCall(text);
            break;
        case optDefaultTarget:
            s.TargetName().SetDefault(text);
            break;
        case optCatalogOutFile:
            s.CatalogStore().SetByCall(text);
            break;
        case optSessionOutFile:
            s.SessionStore().SetByCall(text);
            break;
        case optTextAsStringValue:
            FDocument->TextAsStringValue = value.toBool();
            break;
        case optMaxNesting:
            s.MaxNesting = value.toInt();
            break;
        case optMaxLevel:
            s.MaxLevel = value.toInt();
            break;
        case optCommandTimeout:
            s.CommandTimeout = value.toInt();
            break;
        case optCommandOutputLimit:
            s.CommandOutputLimit = value.toLongLong();
            break;
        case optSourceXML:
        case optProcVersion:
        case optAppVersion:
        case optExecuteTime:
        case optTimeStamp:
            CannotWrite(option);
        default:
            throw EZelError(Tr("Die Option %1 ist nicht definiert").arg(int(option)));
        }
    });
}
