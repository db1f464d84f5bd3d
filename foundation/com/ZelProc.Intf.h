#pragma once

#include "foundation/base/HResult.h"

#include <QString>
#include <QUuid>
#include <QVariant>

class QObject;

// The automation interfaces of the template processor's class "Velmora.ZelProc", as a program sees them
// through the object's QueryInterface. They keep the conventions of the automation interface: every
// member answers an HRESULT (S_OK or the processor's error code), results come through the reference
// parameters, which are cleared first, and the description of the last failure is read with
// ErrorDescription. No exception leaves a member. All calls of one object come from the thread that
// created it.

inline const QUuid ZelProcClsid{QStringLiteral("{A47803D3-0F35-4090-8734-68633483E4ED}")};
inline const QString ZelProcProgId = QStringLiteral("Velmora.ZelProc");

// The options of Option, numbered as the processor numbers them.
enum OptionEnum : int
{
    UseMSXML40 = 1,
    PresWhiteSpace,
    CreateFiles,
    CreateReports,
    InputPath,
    OutputPath,
    ReportPath,
    ProviderPath,
    SourceOutFile,
    PrintTemplate,
    SourceDocument,
    SourceXML,
    ZelVersion,
    ProcVersion,
    AppVersion,
    DefaultValue,
    FormatString,
    ExecuteTime,
    TimeStamp,
    SourceAsUtc,
    BrowserText,
    InvokeHttpServer,
    ServerPresent,
    ShowErrors,
    ErrorTemplate,
    ErrorBrower,
    ErrorOutFile,
    ReportTemplate,
    ReportBrower,
    ReportOutFile,
    DebugOptions,
    NoSkip,
    MediaPath,
    TemplatePath,
    IncludePath,
    PluginPath,
    DefaultTarget,
    CatalogOutFile,
    SessionOutFile,
    TextAsStringValue,
    MaxNesting,
    MaxLevel,
    // The bounds of the programs a run starts: their time-out in milliseconds and the most bytes of their
    // output kept.
    CommandTimeout,
    CommandOutputLimit
};

// The kind of a progress event.
enum ProgressEnum : int
{
    progrIdle = 0,
    progrCount,
    progrStep,
    progrPos,
    progrInfo
};

// What a source request is about; valid during the OnGetSource call only.
class IZelEventInfo
{
public:
    static inline const QUuid IID{QStringLiteral("{2D7957EF-30F7-4E7B-B4C5-71B6F75BBB22}")};
    virtual HRESULT get_Rule(QString &result) = 0;
    // The current source node as XML text.
    virtual HRESULT get_Source(QString &result) = 0;
    virtual HRESULT get_Path(QString &result) = 0;
    virtual HRESULT get_Parameter(const QString &name, const QVariant &dflt, QVariant &result) = 0;
    virtual HRESULT get_Variable(const QString &name, const QVariant &dflt, QVariant &result) = 0;
    virtual HRESULT get_Value(const QString &expression, const QVariant &dflt, QVariant &result) = 0;
    // Makes the request fail with the message.
    virtual HRESULT Error(const QString &message) = 0;

protected:
    ~IZelEventInfo() = default;
};

// The client's event sink; one at a time. Called on the thread of the run, during Execute.
class IZelProcEvents
{
public:
    static inline const QUuid IID{QStringLiteral("{A59BF88A-BEB3-4BEC-8BAD-A59F94177E13}")};
    // result arrives as the text "<Unassigned>"; a handler that leaves it so lets the processor compute
    // the value itself.
    virtual void OnGetSource(const QString &value, QVariant &result, IZelEventInfo *info) = 0;
    // Setting abort stops the run with the error "Abbruch durch Benutzer".
    virtual void OnProgress(ProgressEnum progType, const QVariant &value, bool &abort) = 0;
    virtual void OnTransform(int level, const QString &templateFile, const QString &target) = 0;
    virtual void OnSaveFile(int level, const QString &fileName) = 0;
    virtual void OnErrors(int level, int count) = 0;

protected:
    ~IZelProcEvents() = default;
};

// The processor object. The members 1 to 21 in their order, then the event connection and the error
// description.
class IZelProc
{
public:
    static inline const QUuid IID{QStringLiteral("{E2FD304D-72CE-487F-90CB-A300E4128AC6}")};
    virtual HRESULT get_Text(QString &result) = 0;
    virtual HRESULT put_Text(const QString &value) = 0;
    virtual HRESULT get_Target(QString &result) = 0;
    virtual HRESULT put_Target(const QString &value) = 0;
    // The caller's web view (a QWebEngineView) that shows the results.
    virtual HRESULT get_Browser(QObject *&result) = 0;
    virtual HRESULT put_Browser(QObject *value) = 0;
    virtual HRESULT get_Errors(QString &result) = 0;
    virtual HRESULT get_Option(OptionEnum ident, QVariant &result) = 0;
    virtual HRESULT put_Option(OptionEnum ident, const QVariant &value) = 0;
    virtual HRESULT get_Input(QString &result) = 0;
    virtual HRESULT put_Input(const QString &value) = 0;
    virtual HRESULT get_Output(QString &result) = 0;
    virtual HRESULT put_Output(const QString &value) = 0;
    virtual HRESULT get_Template(QString &result) = 0;
    virtual HRESULT Clear() = 0;
    virtual HRESULT LoadTemplate(const QString &fileName) = 0;
    // A value (XML text, a file name, ...), or another processor object as QVariant::fromValue<IZelProc *>,
    // whose errors and result are merged.
    virtual HRESULT AddSource(const QVariant &value, const QString &name) = 0;
    virtual HRESULT Include(const QString &value) = 0;
    virtual HRESULT Execute() = 0;
    virtual HRESULT Print(bool preview, bool noPrompt) = 0;
    virtual HRESULT EncodeMedium(const QString &value, QVariant &result) = 0;
    // The value as XML node, given as its XML text.
    virtual HRESULT EncodeSource(const QVariant &value, const QString &name, QVariant &result) = 0;
    virtual HRESULT SaveAs(const QString &fileName) = 0;
    virtual HRESULT LoadPlugin(const QString &fileName, const QString &config) = 0;
    virtual HRESULT Transform(const QString &fileName) = 0;
    virtual HRESULT SendToShell() = 0;
    virtual HRESULT Evaluate(const QString &value, QString &result) = 0;

    // Connects the sink (nullptr disconnects); the sink must outlive the connection.
    virtual HRESULT Advise(IZelProcEvents *sink) = 0;
    // The message and detail lines of the last member that failed.
    virtual QString ErrorDescription() const = 0;

protected:
    ~IZelProc() = default;
};

Q_DECLARE_METATYPE(IZelProc *)
