#pragma once

#include "foundation/base/ClassesX.Enums.h"
#include "foundation/physics/Physics.h"
#include "uicore/mvc/MVC.Action.Types.h"

#include <QDateTime>
#include <QMetaObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

class QAction;
class QObject;
class TImageList;

// A control proxy: one control (or a form, file dialog or action) seen through a single value, a caption,
// an enabled state, a change notification and an edit menu, whatever its class. Links bind entries to
// controls through proxies; remote control and the recorder read and write controls only through them.
// Main thread only. A proxy never owns its control and notices when the control is destroyed.

// vtText: the control's text or natural value; vtIndex: list-like controls exchange the item index;
// vtStatic: display only, an entry is shown by its display text and never written back.
MORV_ENUM(TValueType, vtText, vtIndex, vtStatic);
// poActionNotify: an action proxy reports the action's triggering; poListAllowNull: a list may be
// cleared to no selection through the edit menu; poNoImageData: a picture proxy exchanges a marker text
// instead of the picture's bytes.
MORV_ENUM(TProxyOption, poActionNotify, poListAllowNull, poNoImageData);
using TPoxyOptions = TEnumSetOf<TProxyOption>;
MORV_ENUM(TButtonState, bsNormal, bsHot, bsPushed);

// The numeric parameters a link hands its proxy on request; the link owns them.
struct TProxyParams
{
    int Precision = 0;
    TPhysUnit PhysUnit = pu_Kein;
    TPrefix Prefix = pfNone;
    float Minimum = 0;
    float Maximum = 0;
};

class TProxy
{
public:
    using TOnChange = std::function<void(TProxy *proxy)>;
    using TOnInitTypes = std::function<TProxyParams *()>;
    using TOnSetEditStrings = std::function<void(QStringList &items)>;
    using TOnImageIndex = std::function<int(int index)>;
    using TOnButtonImageIndex = std::function<int(TButtonState state)>;

    TProxy() = default;
    // Clears OnChange, which disconnects the proxy from the control.
    virtual ~TProxy();
    TProxy(const TProxy &) = delete;
    TProxy &operator=(const TProxy &) = delete;

    QVariant Value() const { return GetValue(); }
    // Conversion errors (EConvertError) leave the control unchanged.
    void SetValue(const QVariant &value) { DoSetValue(value); }
    TValueType ValueType() const { return FValueType; }
    void SetValueType(TValueType value) { FValueType = value; }
    QString Caption() const { return GetCaption(); }
    void SetCaption(const QString &value) { DoSetCaption(value); }
    bool Enabled() const { return GetEnabled(); }
    void SetEnabled(bool value) { DoSetEnabled(value); }
    // nullptr once the control is destroyed.
    virtual QObject *Control() const = 0;
    // Moves the connection to another control while the proxy is connected.
    void SetControl(QObject *control);
    TPoxyOptions Options() const { return FOptions; }
    void SetOptions(TPoxyOptions value) { FOptions = value; }

    // Called after every other handler of the control's change signal. Assigning a handler connects the
    // proxy to the control, clearing it disconnects; a proxy is connected exactly while it has one.
    const TOnChange &OnChange() const { return FOnChange; }
    void SetOnChange(TOnChange handler);
    TOnSetEditStrings OnSetEditStrings;
    TOnInitTypes OnInitTypes;
    TOnImageIndex OnImageIndex;
    TOnButtonImageIndex OnButtonImageIndex;
    TOnChange OnButtonClick;

    // May the edit menu offer op at all; is it enabled now.
    virtual bool CanOperate(TEditOp op) const;
    virtual bool HasValue(TEditOp op) const;
    virtual void Init() {}
    // Takes the entry type's parameters or item texts through OnInitTypes and OnSetEditStrings.
    virtual void InitType() {}
    // Installs the edit menu on the control.
    virtual void InitMenu() {}
    virtual void InitImages(TImageList *images) { (void)images; }
    virtual void DoAction(TEditOp op) { (void)op; }
    // Builds the edit menu's actions anew; false when there is nothing to offer.
    virtual bool BuildEditMenu() { return false; }

    void DoSetEditStrings(QStringList &items);
    // Hands the link's parameters to apply; nothing without OnInitTypes.
    void DoInitTypes(const std::function<void(const TProxyParams &params)> &apply);
    int DoImageIndex(int index) const;
    int DoButtonImageIndex(TButtonState state) const;
    void DoButtonClick();

protected:
    virtual QVariant GetValue() const = 0;
    virtual void DoSetValue(const QVariant &value) = 0;
    virtual bool GetEnabled() const { return true; }
    virtual void DoSetEnabled(bool value) { (void)value; }
    virtual QString GetCaption() const { return {}; }
    virtual void DoSetCaption(const QString &value) { (void)value; }
    virtual void StoreControl(QObject *control) = 0;
    // Connects the control's change signal to ControlChanged; an invalid connection where the control
    // has none or must keep its own wiring.
    virtual QMetaObject::Connection Hook() { return {}; }
    void ControlChanged();
    bool Hooked() const { return bool(FOnChange); }
    // Connects anew, so that a proxy whose mode decides the signal follows a change of mode.
    void Rehook();

private:
    void Unhook();

    TValueType FValueType = vtText;
    TOnChange FOnChange;
    QMetaObject::Connection FConnection;
    TPoxyOptions FOptions;
};

// EMvcError "Edit "<name>" is not a <class>".
[[noreturn]] void RaiseNotA(const QObject *control, const char *className);

// A proxy of a control of class T.
template <class T>
class TProxyT : public TProxy
{
public:
    explicit TProxyT(T *control) : FControl(control) {}

    QObject *Control() const override { return FControl; }
    T *Ctrl() const { return FControl; }

protected:
    void StoreControl(QObject *control) override
    {
        if (control && !qobject_cast<T *>(control))
            RaiseNotA(control, T::staticMetaObject.className());
        FControl = static_cast<T *>(control);
    }

private:
    QPointer<T> FControl;
};

// Conversions of the values clients hand a proxy; a value that cannot be converted raises EConvertError
// with a German message naming it. Null and Unassigned give an empty text.
QString ProxyToText(const QVariant &value);
int ProxyToInt(const QVariant &value);
bool ProxyToBool(const QVariant &value);
// A date, a date-time, a day count since 1899-12-30 or an ISO 8601 text.
QDateTime ProxyToDateTime(const QVariant &value);
// Non-zero numbers, non-empty texts, true.
bool VariantHasValue(const QVariant &value);
// Integer, floating-point and date values.
bool VariantIsNumeric(const QVariant &value);
