#pragma once

#include "foundation/com/InProc.Object.h"
#include "foundation/com/ZelProc.Intf.h"

#include <exception>
#include <functional>
#include <memory>
#include <utility>

class IZelInfo;
class TZep;
class TZelEventInfo;

// The class "Velmora.ZelProc": one processor (TZep) for the object's whole life behind the automation
// interface. Every member converts its arguments, calls the processor and answers S_OK; an exception
// becomes the member's result (the processor error's code, for other exceptions E_FAIL) and its message,
// with the error's detail lines below it, the ErrorDescription. The processor's events go to the one
// connected sink. The object answers QueryInterface for IZelProc and for the processor's own
// interfaces (IZepInst), so that a processor handed to another as a source is recognised.
class TZelProc : public IInProcObject, public IZelProc
{
public:
    TZelProc();
    ~TZelProc() override;
    TZelProc(const TZelProc &) = delete;
    TZelProc &operator=(const TZelProc &) = delete;

    void *QueryInterface(const QUuid &iid) override;

    HRESULT get_Text(QString &result) override;
    HRESULT put_Text(const QString &value) override;
    HRESULT get_Target(QString &result) override;
    HRESULT put_Target(const QString &value) override;
    HRESULT get_Browser(QObject *&result) override;
    HRESULT put_Browser(QObject *value) override;
    HRESULT get_Errors(QString &result) override;
    HRESULT get_Option(OptionEnum ident, QVariant &result) override;
    HRESULT put_Option(OptionEnum ident, const QVariant &value) override;
    HRESULT get_Input(QString &result) override;
    HRESULT put_Input(const QString &value) override;
    HRESULT get_Output(QString &result) override;
    HRESULT put_Output(const QString &value) override;
    HRESULT get_Template(QString &result) override;
    HRESULT Clear() override;
    HRESULT LoadTemplate(const QString &fileName) override;
    HRESULT AddSource(const QVariant &value, const QString &name) override;
    HRESULT Include(const QString &value) override;
    HRESULT Execute() override;
    HRESULT Print(bool preview, bool noPrompt) override;
    HRESULT EncodeMedium(const QString &value, QVariant &result) override;
    HRESULT EncodeSource(const QVariant &value, const QString &name, QVariant &result) override;
    HRESULT SaveAs(const QString &fileName) override;
    HRESULT LoadPlugin(const QString &fileName, const QString &config) override;
    HRESULT Transform(const QString &fileName) override;
    HRESULT SendToShell() override;
    HRESULT Evaluate(const QString &value, QString &result) override;

    HRESULT Advise(IZelProcEvents *sink) override;
    QString ErrorDescription() const override { return FErrorDescription; }

    // The result and description of an exception, as the members answer it.
    static HRESULT SafeCallException(const std::exception_ptr &error, QString &description);

private:
    // Runs the call; answers S_OK or the result of its exception.
    HRESULT SafeCall(const std::function<void()> &call);
    void EventSinkChanged();

    std::unique_ptr<TZep> FZep;
    IZelProcEvents *FEvents = nullptr;
    std::unique_ptr<TZelEventInfo> FZelInfo;
    QString FErrorDescription;
};

// The information about a source request as the client's OnGetSource gets it: each member forwards to the
// processor's information of the request.
class TZelEventInfo final : public IZelEventInfo
{
public:
    explicit TZelEventInfo(IZelInfo *info) : FZelInfo(info) {}
    void Point(IZelInfo *info) { FZelInfo = info; }

    HRESULT get_Rule(QString &result) override;
    HRESULT get_Source(QString &result) override;
    HRESULT get_Path(QString &result) override;
    HRESULT get_Parameter(const QString &name, const QVariant &dflt, QVariant &result) override;
    HRESULT get_Variable(const QString &name, const QVariant &dflt, QVariant &result) override;
    HRESULT get_Value(const QString &expression, const QVariant &dflt, QVariant &result) override;
    // The processor's error for the message; it fails the request once the handler has returned.
    HRESULT Error(const QString &message) override;
    // The error the handler raised through Error, once; nullptr when it raised none.
    std::exception_ptr TakeError() { return std::exchange(FError, nullptr); }

private:
    HRESULT SafeCall(const std::function<void()> &call);

    IZelInfo *FZelInfo;
    std::exception_ptr FError;
};

// The class factory of "Velmora.ZelProc".
class TZelProcFactory : public IClassFactory
{
public:
    std::unique_ptr<IInProcObject> CreateInstance() noexcept override;
};
