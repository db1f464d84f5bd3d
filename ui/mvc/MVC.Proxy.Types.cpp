/*
 * Holds what the proxies of edit controls share, and the conversions of their values. A proxy
 * keeps one connection to its control in FConnection, made by Hook and cut by Unhook as the
 * control or the change handler comes and goes; ControlChanged calls the handler. The Do methods
 * pass requests to optional callbacks and without one do nothing or answer -1. The ProxyTo
 * functions turn a variant into a plain type and throw EConvertError for a value of no fitting
 * kind.
 */
#include "ui/mvc/MVC.Proxy.Types.h"

#include "foundation/base/Exceptions.h"
#include "foundation/base/Numerics.h"
#include "foundation/base/VariantKinds.h"
#include "foundation/xml/SaxDates.h"
#include "uicore/mvc/MVC.Types.h"

#include <QCoreApplication>
#include <QLocale>
#include <QObject>

#include <cmath>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("MVC.Proxy.Types", text);
}

[[noreturn]] void CannotConvert(const QVariant &value, const char *target)
{
    const QString shown = VarIsNullOrEmpty(value) ? QStringLiteral("Null") : value.toString();
    throw EConvertError(Tr("Der Wert \"%1\" ist kein %2.").arg(shown, Tr(target)));
}

} // namespace

void RaiseNotA(const QObject *control, const char *className)
{
    throw EMvcError(
        QStringLiteral("Edit \"%1\" is not a %2").arg(control->objectName(), QString::fromLatin1(className)));
}

TProxy::~TProxy()
{
    Unhook();
}

void TProxy::SetControl(QObject *control)
{
    if (control == Control())
        return;
    // The old control is cut off first: Hook's result overwrites FConnection, after which the old
    // connection could no longer be dropped.
    Unhook();
    StoreControl(control);
    if (Hooked())
        FConnection = Hook();
}

void TProxy::SetOnChange(TOnChange handler)
{
    const bool wasHooked = Hooked();
    FOnChange = std::move(handler);
    // Replacing one handler by another keeps the connection, as ControlChanged looks up FOnChange
    // at each call.
    if (Hooked() && !wasHooked)
        FConnection = Hook();
    else if (!Hooked() && wasHooked)
        Unhook();
}

void TProxy::Unhook()
{
    // Disconnecting an empty connection does nothing, so a repeated call does no harm.
    QObject::disconnect(FConnection);
    FConnection = {};
}

void TProxy::Rehook()
{
    if (!Hooked())
        return;
    Unhook();
    FConnection = Hook();
}

void TProxy::ControlChanged()
{
    // A copy: the handler may clear OnChange while it runs.
    const TOnChange handler = FOnChange;
    if (handler)
        handler(this);
}

bool TProxy::CanOperate(TEditOp) const
{
    return true;
}

bool TProxy::HasValue(TEditOp op) const
{
    // Pasting does not depend on what the control holds, so it passes with an empty one too.
    return op == opEditPaste || VariantHasValue(GetValue());
}

void TProxy::DoSetEditStrings(QStringList &items)
{
    if (OnSetEditStrings)
        OnSetEditStrings(items);
}

void TProxy::DoInitTypes(const std::function<void(const TProxyParams &params)> &apply)
{
    if (!OnInitTypes)
        return;
    if (const TProxyParams *params = OnInitTypes())
        apply(*params);
}

int TProxy::DoImageIndex(int index) const
{
    return OnImageIndex ? OnImageIndex(index) : -1;
}

int TProxy::DoButtonImageIndex(TButtonState state) const
{
    return OnButtonImageIndex ? OnButtonImageIndex(state) : -1;
}

void TProxy::DoButtonClick()
{
    if (OnButtonClick)
        OnButtonClick(this);
}

QString ProxyToText(const QVariant &value)
{
    if (VarIsNullOrEmpty(value))
        return {};
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (!value.canConvert<QString>())
        CannotConvert(value, "Text");
    return value.toString();
}

int ProxyToInt(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    if (IsIntegral(value))
        return CheckedNarrow<int>(value.toLongLong());
    if (IsFloat(value))
        return Round<int>(value.toDouble());
    if (value.typeId() == QMetaType::QString) {
        bool ok = false;
        // Text is not rounded as a float is: " 12 " gives 12, while "12.6" fails here and ends in
        // CannotConvert.
        const qlonglong number = value.toString().trimmed().toLongLong(&ok);
        if (ok)
            return CheckedNarrow<int>(number);
    }
    CannotConvert(value, "ganzzahliger Wert");
}

bool ProxyToBool(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (IsIntegral(value) || IsFloat(value))
        return value.toDouble() != 0;
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        if (text.compare(u"true", Qt::CaseInsensitive) == 0)
            return true;
        if (text.compare(u"false", Qt::CaseInsensitive) == 0)
            return false;
        bool ok = false;
        // The C locale reads a point as the decimal sign whatever the user's settings are, so
        // "0.5" gives true.
        const double number = QLocale::c().toDouble(text, &ok);
        if (ok)
            return number != 0;
    }
    CannotConvert(value, "Wahrheitswert");
}

QDateTime ProxyToDateTime(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime();
    case QMetaType::QDate:
        return value.toDate().startOfDay();
    case QMetaType::QTime:
        // A time alone lands on day 0 of the day count: 06:00 adds 21600000 milliseconds to it.
        return DaysToDateTime(0).addMSecs(value.toTime().msecsSinceStartOfDay());
    case QMetaType::QString: {
        double days = 0;
        if (IsoTextToDays(value.toString().trimmed(), days))
            return DaysToDateTime(days);
        break;
    }
    default:
        // NaN and infinity have no date and end in CannotConvert.
        if ((IsIntegral(value) || IsFloat(value)) && std::isfinite(value.toDouble()))
            return DaysToDateTime(value.toDouble());
    }
    CannotConvert(value, "Datum");
}

// Zero, false and empty text count as no value, but text goes by its length alone: "0" has a
// value, the number 0 has none.
bool VariantHasValue(const QVariant &value)
{
    if (VarIsNullOrEmpty(value))
        return false;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (IsIntegral(value) || IsFloat(value))
        return value.toDouble() != 0;
    if (value.typeId() == QMetaType::QString)
        return !value.toString().isEmpty();
    return true;
}

bool VariantIsNumeric(const QVariant &value)
{
    // The type decides, not the content: text such as "12" is not numeric, while dates and times
    // are.
    switch (value.typeId()) {
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime:
        return true;
    default:
        return IsIntegral(value) || IsFloat(value);
    }
}
