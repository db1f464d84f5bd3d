/*
 * Offers a TZep processor through calls that return an HRESULT instead of throwing. The property
 * and action methods pass their work as a lambda to SafeCall, which turns an exception into a code
 * and keeps its text as the error description. Advise connects an event sink by setting the
 * callbacks of the processor's session, which forward to the sink. While a source is requested,
 * the sink gets a TZelEventInfo to query the running rule; an error it raises there is stored and
 * thrown again once the sink has returned. The factory creates the object without letting an
 * exception out.
 */
#include "templateproc/zep/Unit_Velmora.h"

#include "templateproc/core/base/Zep.Errors.h"
#include "templateproc/core/expr/Zep.Funct.Types.h"
#include "templateproc/core/session/Zep.Session.h"
#include "templateproc/zep/Zelp.h"

#include <QWebEngineView>

namespace {

// The general failure code, used for exceptions that bring no code of their own.
constexpr HRESULT E_FAIL = HRESULT(0x80004005u);
// Preset answer for the source event. If it is still there afterwards the sink has given no
// answer, so a sink cannot deliver this very text as a source.
const QString Unassigned = QStringLiteral("<Unassigned>");

} // namespace

TZelProc::TZelProc() : FZep(std::make_unique<TZep>())
{}

TZelProc::~TZelProc() = default;

// The result is a void pointer, so each branch first casts to the exact interface asked for, and
// the caller must cast back to that same type. The IZepInst belongs to the inner processor and is
// valid only as long as that exists. An unknown id gives nullptr.
void *TZelProc::QueryInterface(const QUuid &iid)
{
    if (iid == IZelProc::IID)
        return static_cast<IZelProc *>(this);
    if (iid == IZepInst::IID)
        return static_cast<IZepInst *>(FZep.get());
    return nullptr;
}

// Throws the stored exception again to sort it by type, so the pointer must not be null. The first
// matching handler wins; the one for EZelError stands first because it alone reads the details and
// returns a code of its own. The others set the description and end in E_FAIL.
HRESULT TZelProc::SafeCallException(const std::exception_ptr &error, QString &description)
{
    try {
        std::rethrow_exception(error);
    } catch (const EZelError &zelError) {
        description = zelError.message();
        // The details follow the message on lines of their own: message "A" with details "b" and
        // "c" gives three lines.
        if (!zelError.Details().isEmpty())
            description += QStringLiteral("\r\n") + zelError.Details().join(QStringLiteral("\r\n"));
        return zelError.ErrorCode();
    } catch (const Exception &other) {
        description = other.message();
    } catch (const std::exception &other) {
        description = QString::fromLocal8Bit(other.what());
    } catch (...) {
        // Nothing is known about such an exception, and a text from an earlier call must not
        // remain.
        description.clear();
    }
    return E_FAIL;
}

// The description belongs to the latest call: success clears it, failure replaces it. The caller
// must read it before making another call.
HRESULT TZelProc::SafeCall(const std::function<void()> &call)
{
    try {
        call();
        FErrorDescription.clear();
        return S_OK;
    } catch (...) {
        return SafeCallException(std::current_exception(), FErrorDescription);
    }
}

HRESULT TZelProc::get_Text(QString &result)
{
    // Cleared before the call, so that a failure leaves an empty result and not the caller's old
    // value. The other methods with a result do the same.
    result.clear();
    return SafeCall([&] { result = FZep->Text(); });
}

HRESULT TZelProc::put_Text(const QString &value)
{
    return SafeCall([&] { FZep->SetText(value); });
}

HRESULT TZelProc::get_Target(QString &result)
{
    result.clear();
    return SafeCall([&] { result = FZep->GetTarget(); });
}

HRESULT TZelProc::put_Target(const QString &value)
{
    return SafeCall([&] { FZep->SetTarget(value); });
}

HRESULT TZelProc::get_Browser(QObject *&result)
{
    result = nullptr;
    return SafeCall([&] { result = FZep->GetBrowser(); });
}

HRESULT TZelProc::put_Browser(QObject *value)
{
    return SafeCall([&] {
        auto *view = qobject_cast<QWebEngineView *>(value);
        // A null value passes and is handed on as a null view. An object of another class gives a
        // null view too, and is told apart by the value itself and refused.
        if (value && !view)
            throw EZelError(
                QCoreApplication::translate("Unit_Velmora", "Der Browser kann keine Dokumente anzeigen"));
        FZep->SetBrowser(view);
    });
}

HRESULT TZelProc::get_Errors(QString &result)
{
    result.clear();
    return SafeCall([&] { result = FZep->Errors(); });
}

HRESULT TZelProc::get_Option(OptionEnum ident, QVariant &result)
{
    result.clear();
    // The cast carries the number over unchanged, so OptionEnum and TOption must keep the same
    // numbering. The same holds for put_Option.
    return SafeCall([&] { result = FZep->GetOption(TOption(ident)); });
}

HRESULT TZelProc::put_Option(OptionEnum ident, const QVariant &value)
{
    return SafeCall([&] { FZep->SetOption(TOption(ident), value); });
}

HRESULT TZelProc::get_Input(QString &result)
{
    result.clear();
    return SafeCall([&] { result = FZep->GetInput(); });
}

HRESULT TZelProc::put_Input(const QString &value)
{
    return SafeCall([&] { FZep->SetInput(value); });
}

HRESULT TZelProc::get_Output(QString &result)
{
    result.clear();
    return SafeCall([&] { result = FZep->GetOutput(); });
}

HRESULT TZelProc::put_Output(const QString &value)
{
    return SafeCall([&] { FZep->SetOutput(value); });
}

HRESULT TZelProc::get_Template(QString &result)
{
    result.clear();
    return SafeCall([&] { result = FZep->Template(); });
}

HRESULT TZelProc::Clear()
{
    return SafeCall([&] { FZep->Clear(); });
}

HRESULT TZelProc::LoadTemplate(const QString &fileName)
{
    return SafeCall([&] { FZep->LoadTemplate(fileName); });
}

HRESULT TZelProc::AddSource(const QVariant &value, const QString &name)
{
    return SafeCall([&] {
        // Another processor object comes as its IZelProc; the processor recognises it by its IZepInst.
        if (value.canConvert<IZelProc *>()) {
            // The cast goes sideways from one interface of the object to another, which needs the
            // dynamic type. If it gives null, or the object has no IZepInst, the value goes on
            // unchanged as an ordinary source below.
            auto *other = dynamic_cast<IInProcObject *>(value.value<IZelProc *>());
            auto *inst = other ? static_cast<IZepInst *>(other->QueryInterface(IZepInst::IID)) : nullptr;
            if (inst) {
                FZep->AddSource(QVariant::fromValue(inst), name);
                return;
            }
        }
        FZep->AddSource(value, name);
    });
}

HRESULT TZelProc::Include(const QString &value)
{
    return SafeCall([&] { FZep->Include(value); });
}

HRESULT TZelProc::Execute()
{
    return SafeCall([&] { FZep->Execute(); });
}

HRESULT TZelProc::Print(bool preview, bool noPrompt)
{
    return SafeCall([&] { FZep->Print(preview, noPrompt); });
}

HRESULT TZelProc::EncodeMedium(const QString &value, QVariant &result)
{
    result.clear();
    return SafeCall([&] { result = FZep->EncodeMedium(value); });
}

HRESULT TZelProc::EncodeSource(const QVariant &value, const QString &name, QVariant &result)
{
    result.clear();
    return SafeCall([&] { result = FZep->EncodeSource(value, name); });
}

HRESULT TZelProc::SaveAs(const QString &fileName)
{
    return SafeCall([&] { FZep->SaveAs(fileName); });
}

HRESULT TZelProc::LoadPlugin(const QString &fileName, const QString &config)
{
    return SafeCall([&] { FZep->LoadPlugin(fileName, config); });
}

HRESULT TZelProc::Transform(const QString &fileName)
{
    return SafeCall([&] { FZep->Transform(fileName); });
}

HRESULT TZelProc::SendToShell()
{
    return SafeCall([&] { FZep->SendToShell(); });
}

HRESULT TZelProc::Evaluate(const QString &value, QString &result)
{
    result.clear();
    return SafeCall([&] { result = FZep->Evaluate(value); });
}

// A null sink disconnects the events. The session's callbacks are set anew on each call, so they
// always match the current sink.
HRESULT TZelProc::Advise(IZelProcEvents *sink)
{
    return SafeCall([&] {
        FEvents = sink;
        EventSinkChanged();
    });
}

void TZelProc::EventSinkChanged()
{
    TSession &session = FZep->GetSession();
    // The callbacks below use FEvents without a test, so they must be removed as soon as there is
    // no sink.
    if (!FEvents) {
        session.OnGetSource = nullptr;
        session.OnProgress = nullptr;
        session.OnTransform = nullptr;
        session.OnSaveFile = nullptr;
        session.OnErrors = nullptr;
        return;
    }
    session.OnGetSource = [this](const QString &value, QVariant &result, IZelInfo *info) {
        // One info object serves all source events and is pointed at the current rule before each
        // one. A sink that keeps it would therefore read the data of a later event.
        if (!FZelInfo)
            FZelInfo = std::make_unique<TZelEventInfo>(info);
        FZelInfo->Point(info);
        QVariant answer(Unassigned);
        FEvents->OnGetSource(value, answer, FZelInfo.get());
        // The sink has seen only a code for an error it raised through the info object. Throwing
        // the stored exception here brings it into the run, before any answer is taken over.
        if (const std::exception_ptr error = FZelInfo->TakeError())
            std::rethrow_exception(error);
        // Without an answer the result keeps the value that the session passed in.
        if (answer != QVariant(Unassigned))
            result = answer;
    };
    session.OnProgress = [this](TProgType prog, const QVariant &value, bool &abort) {
        // The sink works on a local value that starts as false, so a sink that does not touch it
        // lets the run go on.
        bool answer = false;
        FEvents->OnProgress(ProgressEnum(prog), value, answer);
        abort = answer;
    };
    session.OnTransform = [this](int level, const QString &templateFile, const QString &target) {
        FEvents->OnTransform(level, templateFile, target);
    };
    session.OnSaveFile = [this](int level, const QString &fileName) { FEvents->OnSaveFile(level, fileName); };
    session.OnErrors = [this](int level, int count) { FEvents->OnErrors(level, count); };
}

// Like the processor's SafeCall, but the description is discarded: the sink gets the code alone,
// and a failed query does not end the run by itself.
HRESULT TZelEventInfo::SafeCall(const std::function<void()> &call)
{
    try {
        call();
        return S_OK;
    } catch (...) {
        QString description;
        return TZelProc::SafeCallException(std::current_exception(), description);
    }
}

HRESULT TZelEventInfo::get_Rule(QString &result)
{
    result.clear();
    return SafeCall([&] { result = FZelInfo->GetRule(); });
}

HRESULT TZelEventInfo::get_Source(QString &result)
{
    result.clear();
    return SafeCall([&] { result = NodeXml(FZelInfo->GetSource()); });
}

HRESULT TZelEventInfo::get_Path(QString &result)
{
    result.clear();
    return SafeCall([&] { result = FZelInfo->GetPath(); });
}

HRESULT TZelEventInfo::get_Parameter(const QString &name, const QVariant &dflt, QVariant &result)
{
    result.clear();
    return SafeCall([&] { result = FZelInfo->Parameter(name, dflt); });
}

HRESULT TZelEventInfo::get_Variable(const QString &name, const QVariant &dflt, QVariant &result)
{
    result.clear();
    return SafeCall([&] { result = FZelInfo->Variable(name, dflt); });
}

HRESULT TZelEventInfo::get_Value(const QString &expression, const QVariant &dflt, QVariant &result)
{
    result.clear();
    return SafeCall([&] { result = FZelInfo->Value(expression, dflt); });
}

// Does not use SafeCall, because the exception itself must be kept: the source callback takes it
// from FError and throws it again after the sink has returned. The exception pointer keeps the
// error alive beyond the catch block.
HRESULT TZelEventInfo::Error(const QString &message)
{
    try {
        FZelInfo->Error(message);
        return S_OK;
    } catch (...) {
        FError = std::current_exception();
        QString description;
        return TZelProc::SafeCallException(FError, description);
    }
}

// The function is noexcept, so an exception leaving it would end the program. A failed
// construction is reported as nullptr, which the caller must check.
std::unique_ptr<IInProcObject> TZelProcFactory::CreateInstance() noexcept
{
    try {
        return std::make_unique<TZelProc>();
    } catch (...) {
        return nullptr;
    }
}
