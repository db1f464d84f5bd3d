/*
 * Calls a plug-in library whose strings are engine handles and whose failures come in an error
 * cluster. Each method first checks that the export exists, then makes a TCall, passes its
 * pointers to the library and lets Finish turn the outcome into an answer or an exception. The
 * handles and the cluster are fields of the plug-in object, not of the TCall, so one object can
 * carry only one call at a time; a nested call would overwrite them.
 */
#include "templateproc/core/Zep.Plugin.LabVIEW.h"

#include "templateproc/core/LabVIEW.h"
#include "templateproc/core/Zep.Errors.h"

#include <QCoreApplication>

// One call of the library: clears the cluster and the result, makes the argument handles, and after the
// call takes the result and checks the cluster. Every handle is disposed when the call ends, also when it
// raises.
class TPluginLabVIEW::TCall
{
public:
    TCall(TPluginLabVIEW &plugin, const QString &arg1 = QString(), const QString &arg2 = QString())
        : FPlugin(plugin)
    {
        // All fields are cleared before the first handle is made, so DisposeAll meets either null
        // or a handle of this call, even when the first NewLHandle raises.
        FPlugin.FError = TLError{};
        FPlugin.FResult = nullptr;
        FPlugin.FTempI1 = nullptr;
        FPlugin.FTempI2 = nullptr;
        try {
            if (!arg1.isEmpty())
                FPlugin.FTempI1 = NewLHandle(arg1);
            if (!arg2.isEmpty())
                FPlugin.FTempI2 = NewLHandle(arg2);
        } catch (...) {
            // The destructor does not run for an object whose constructor raises, so the handles
            // made so far are disposed here.
            DisposeAll();
            throw;
        }
    }
    ~TCall() { DisposeAll(); }
    TCall(const TCall &) = delete;
    TCall &operator=(const TCall &) = delete;

    // The library gets the address of the handle. For an empty argument no handle was made, and it
    // gets a null pointer instead.
    PLStringHandle Arg1() { return FPlugin.FTempI1 ? &FPlugin.FTempI1 : nullptr; }
    PLStringHandle Arg2() { return FPlugin.FTempI2 ? &FPlugin.FTempI2 : nullptr; }
    PLStringHandle Result() { return &FPlugin.FResult; }
    TLError *Error() { return &FPlugin.FError; }

    // The answer of the call, after the cluster was checked.
    bool Finish(ZelBool answer)
    {
        Check();
        return answer != 0;
    }
    // The same for a call with a result: value is its text when the call answered true.
    bool Finish(ZelBool answer, QString &value)
    {
        // The text is copied out while the result handle still lives, and before Check may raise.
        value = answer ? LHandleText(FPlugin.FResult) : QString();
        return Finish(answer);
    }

private:
    void DisposeAll()
    {
        DisposeLHandle(FPlugin.FTempI1);
        DisposeLHandle(FPlugin.FTempI2);
        DisposeLHandle(FPlugin.FResult);
        // The cluster is packed: its handle cannot be passed by reference.
        TLStringHandle source = FPlugin.FError.Source;
        DisposeLHandle(source);
        // The dispose call saw only the local copy, so the field is cleared by hand and keeps no
        // handle that is already gone.
        FPlugin.FError.Source = nullptr;
    }
    void Check()
    {
        const TLError &error = FPlugin.FError;
        // Both conditions are needed: a set status with code 0 passes, and so does a code without
        // the status.
        if (!error.Status || error.Code == 0)
            return;
        // The message is complete before the exception leaves, since unwinding destroys the TCall
        // and with it the source handle that the text may come from.
        throw EPluginError(Message());
    }
    QString Message()
    {
        const TLError &error = FPlugin.FError;
        if (!FPlugin.FCallErrInfo)
            return QCoreApplication::translate("Zep.Plugin.LabVIEW", "Fehler %1 bei %2")
                .arg(error.Code)
                .arg(LHandleText(error.Source));
        // This handle is filled by the library and is not among the fields, so DisposeAll does not
        // know it and it is disposed here.
        TLStringHandle info = nullptr;
        FPlugin.FCallErrInfo(&error, &info);
        const QString text = LHandleText(info);
        DisposeLHandle(info);
        return text;
    }

    TPluginLabVIEW &FPlugin;
};

// Exports the library lacks stay nullptr, which the methods test before each call.
TPluginLabVIEW::TPluginLabVIEW(const QString &name, void *module)
    : TPlugin(name, module), FCallConfig(Entry<TLConfig>("Config")), FCallOpen(Entry<TLOpen>("Open")),
      FCallClose(Entry<TLClose>("Close")), FCallRead(Entry<TLRead>("Read")),
      FCallImport(Entry<TLImport>("Import")), FCallCanExport(Entry<TLCanExport>("CanExport")),
      FCallExport(Entry<TLExport>("Export")), FCallErrInfo(Entry<TLErrInfo>("ErrInfo"))
{}

bool TPluginLabVIEW::Config(const QString &data)
{
    if (!FCallConfig)
        return false;
    TCall call(*this, data);
    FCallConfig(call.Arg1(), call.Error());
    // The export's return value is not used, so true is passed in: the method answers true unless
    // the cluster raises.
    return call.Finish(true);
}

bool TPluginLabVIEW::Open(const QString &name, const QString &fileName)
{
    if (!FCallOpen)
        return false;
    TCall call(*this, name, fileName);
    return call.Finish(FCallOpen(call.Arg1(), call.Arg2(), call.Error()));
}

void TPluginLabVIEW::Close()
{
    if (!FCallClose)
        return;
    // Needs no arguments, but the TCall still clears the cluster before the call and disposes its
    // source handle after it.
    TCall call(*this);
    FCallClose(call.Error());
    call.Finish(true);
}

bool TPluginLabVIEW::Read(const QString &expr, QString &value)
{
    value.clear();
    if (!FCallRead)
        return false;
    TCall call(*this, expr);
    // The library call is an argument of Finish and so runs completely before Finish reads the
    // result field.
    return call.Finish(FCallRead(call.Arg1(), call.Result(), call.Error()), value);
}

bool TPluginLabVIEW::Import(const QString &name, const QString &fileName, QString &value)
{
    value.clear();
    if (!FCallImport)
        return false;
    TCall call(*this, name, fileName);
    return call.Finish(FCallImport(call.Arg1(), call.Arg2(), call.Result(), call.Error()), value);
}

bool TPluginLabVIEW::CanExport(const QString &fileName)
{
    if (!FCallCanExport)
        return false;
    TCall call(*this, fileName);
    return call.Finish(FCallCanExport(call.Arg1(), call.Error()));
}

bool TPluginLabVIEW::Export(const QString &value, const QString &fileName)
{
    if (!FCallExport)
        return false;
    TCall call(*this, value, fileName);
    return call.Finish(FCallExport(call.Arg1(), call.Arg2(), call.Error()));
}
