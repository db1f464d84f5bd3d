#pragma once

#include "templateproc/core/plugins/Zep.Plugin.h"

// The run-time kind: its strings cross as engine handles that live for one call, and it reports failures
// in an error cluster. A cluster whose status is set with a code other than 0 raises EPluginError after
// the call, with the library's "ErrInfo" text or "Fehler <code> bei <source>". The engine must be bound
// before the plug-in is made (IsLabVIEWLibrary).
struct TPluginLabVIEWKind
{
    using TConfig = TLConfig;
    using TOpen = TLOpen;
    using TClose = TLClose;
    using TRead = TLRead;
    using TImport = TLImport;
    using TCanExport = TLCanExport;
    using TExport = TLExport;

    // One call: the argument handles (none for an empty text), the result handle and the cluster. Every
    // handle is disposed when the call ends, also when it raises.
    class TCall
    {
    public:
        TCall(const TPlugin &plugin, const QString &arg1 = QString(), const QString &arg2 = QString());
        ~TCall();
        TCall(const TCall &) = delete;
        TCall &operator=(const TCall &) = delete;

        PLStringHandle Arg1() { return FArg1 ? &FArg1 : nullptr; }
        PLStringHandle Arg2() { return FArg2 ? &FArg2 : nullptr; }
        PLStringHandle Result() { return &FResult; }
        // Every export of the kind takes the cluster last.
        template <typename Export, typename... Args>
        auto Invoke(Export call, Args... args)
        {
            return call(args..., &FError);
        }
        // The answer of the call, after the cluster was checked.
        bool Finish(ZelBool answer);
        // The same for a call with a result: value is its text when the call answered true.
        bool Finish(ZelBool answer, QString &value);

    private:
        void DisposeAll();
        QString Message();

        const TPlugin &FPlugin;
        TLError FError{};
        TLStringHandle FArg1 = nullptr;
        TLStringHandle FArg2 = nullptr;
        TLStringHandle FResult = nullptr;
    };
};
using TPluginLabVIEW = TPluginOf<TPluginLabVIEWKind>;
