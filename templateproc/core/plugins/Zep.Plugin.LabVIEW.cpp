/*
 * Carries one call to a library of the run-time kind. The constructor turns the arguments into
 * engine handles, Invoke passes them on with the error cluster, Finish turns a reported error into
 * EPluginError, and the destructor disposes whatever handles remain.
 */
#include "templateproc/core/plugins/Zep.Plugin.LabVIEW.h"

#include "templateproc/core/base/Zep.Errors.h"
#include "templateproc/core/plugins/LabVIEW.h"

#include <QCoreApplication>

TPluginLabVIEWKind::TCall::TCall(const TPlugin &plugin, const QString &arg1, const QString &arg2)
    : FPlugin(plugin)
{
    // The destructor does not run for an object whose constructor raises, so a first handle must
    // be freed here when the second cannot be made.
    try {
        if (!arg1.isEmpty())
            FArg1 = NewLHandle(arg1);
        if (!arg2.isEmpty())
            FArg2 = NewLHandle(arg2);
    } catch (...) {
        DisposeAll();
        throw;
    }
}

TPluginLabVIEWKind::TCall::~TCall()
{
    DisposeAll();
}

bool TPluginLabVIEWKind::TCall::Finish(ZelBool answer)
{
    // Both conditions are needed: a set status with code 0 passes as no error.
    if (FError.Status && FError.Code != 0)
        throw EPluginError(Message());
    return answer != 0;
}

bool TPluginLabVIEWKind::TCall::Finish(ZelBool answer, QString &value)
{
    // The text is copied out now, since the result handle goes with the call object.
    value = answer ? LHandleText(FResult) : QString();
    return Finish(answer);
}

void TPluginLabVIEWKind::TCall::DisposeAll()
{
    DisposeLHandle(FArg1);
    DisposeLHandle(FArg2);
    DisposeLHandle(FResult);
    // The cluster is packed: its handle cannot be passed by reference.
    TLStringHandle source = FError.Source;
    DisposeLHandle(source);
    // DisposeLHandle cleared only the local copy; the cluster must not keep the freed handle.
    FError.Source = nullptr;
}

QString TPluginLabVIEWKind::TCall::Message()
{
    const auto errInfo = FPlugin.Entry<TLErrInfo>("ErrInfo");
    if (!errInfo)
        return QCoreApplication::translate("Zep.Plugin.LabVIEW", "Fehler %1 bei %2")
            .arg(FError.Code)
            .arg(LHandleText(FError.Source));
    TLStringHandle info = nullptr;
    errInfo(&FError, &info);
    const QString text = LHandleText(info);
    DisposeLHandle(info);
    return text;
}
