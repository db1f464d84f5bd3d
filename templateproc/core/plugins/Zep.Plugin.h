#pragma once

#include "templateproc/core/plugins/ZelPluginApi.h"

#include <QString>

#include <memory>

// One loaded plug-in library (ZelPluginApi.h): its entry points, bound when the object is made, and the
// calls through them. Each call answers false (or does nothing) when the library lacks its export; out
// values are empty unless the call answered true. The library stays loaded when the object goes. Used by
// the thread of the run only.
class TPlugin
{
public:
    virtual ~TPlugin() = default;
    TPlugin(const TPlugin &) = delete;
    TPlugin &operator=(const TPlugin &) = delete;

    // The library's file name without folder and extension.
    const QString &Name() const { return FName; }

    // Both kinds ask "Supports" the same plain way.
    bool Supports(ZelFeature feature) const { return FCallSupports(feature) != 0; }
    // False when the library has no "Config".
    virtual bool Config(const QString &data) = 0;
    virtual bool Open(const QString &name, const QString &fileName) = 0;
    virtual void Close() = 0;
    virtual bool Read(const QString &expr, QString &value) = 0;
    virtual bool Import(const QString &name, const QString &fileName, QString &value) = 0;
    virtual bool CanExport(const QString &fileName) = 0;
    virtual bool Export(const QString &value, const QString &fileName) = 0;

    // The export of that name; nullptr when the library has none.
    template <typename T>
    T Entry(const char *name) const
    {
        return reinterpret_cast<T>(Symbol(name));
    }

protected:
    // Raises EPluginError "Das Plugin "name" unterstützt keine ZEL-Features" when the library lacks
    // "Supports".
    TPlugin(const QString &name, void *module);

private:
    void *Symbol(const char *name) const;

    QString FName;
    void *FModule;
    TZelSupports FCallSupports;
};

// A plug-in of one kind of library. The calls of the contract are stated once here; the kind gives the
// types of its exports and its TCall, which carries the arguments of one call in (Arg1, Arg2), the result
// out (Result, Finish) and adds what the kind's exports take beyond them (Invoke).
template <class Kind>
class TPluginOf final : public TPlugin
{
public:
    TPluginOf(const QString &name, void *module)
        : TPlugin(name, module), FCallConfig(Entry<typename Kind::TConfig>("Config")),
          FCallOpen(Entry<typename Kind::TOpen>("Open")), FCallClose(Entry<typename Kind::TClose>("Close")),
          FCallRead(Entry<typename Kind::TRead>("Read")),
          FCallImport(Entry<typename Kind::TImport>("Import")),
          FCallCanExport(Entry<typename Kind::TCanExport>("CanExport")),
          FCallExport(Entry<typename Kind::TExport>("Export"))
    {}

    bool Config(const QString &data) override
    {
        if (!FCallConfig)
            return false;
        typename Kind::TCall call(*this, data);
        call.Invoke(FCallConfig, call.Arg1());
        return call.Finish(1);
    }
    bool Open(const QString &name, const QString &fileName) override
    {
        if (!FCallOpen)
            return false;
        typename Kind::TCall call(*this, name, fileName);
        return call.Finish(call.Invoke(FCallOpen, call.Arg1(), call.Arg2()));
    }
    void Close() override
    {
        if (!FCallClose)
            return;
        typename Kind::TCall call(*this);
        call.Invoke(FCallClose);
        call.Finish(1);
    }
    bool Read(const QString &expr, QString &value) override
    {
        value.clear();
        if (!FCallRead)
            return false;
        typename Kind::TCall call(*this, expr);
        return call.Finish(call.Invoke(FCallRead, call.Arg1(), call.Result()), value);
    }
    bool Import(const QString &name, const QString &fileName, QString &value) override
    {
        value.clear();
        if (!FCallImport)
            return false;
        typename Kind::TCall call(*this, name, fileName);
        return call.Finish(call.Invoke(FCallImport, call.Arg1(), call.Arg2(), call.Result()), value);
    }
    bool CanExport(const QString &fileName) override
    {
        if (!FCallCanExport)
            return false;
        typename Kind::TCall call(*this, fileName);
        return call.Finish(call.Invoke(FCallCanExport, call.Arg1()));
    }
    bool Export(const QString &value, const QString &fileName) override
    {
        if (!FCallExport)
            return false;
        typename Kind::TCall call(*this, value, fileName);
        return call.Finish(call.Invoke(FCallExport, call.Arg1(), call.Arg2()));
    }

private:
    typename Kind::TConfig FCallConfig;
    typename Kind::TOpen FCallOpen;
    typename Kind::TClose FCallClose;
    typename Kind::TRead FCallRead;
    typename Kind::TImport FCallImport;
    typename Kind::TCanExport FCallCanExport;
    typename Kind::TExport FCallExport;
};

// The plain kind: UTF-16 strings, no error reports; a result string is the library's, freed with free.
struct TPluginStdKind
{
    using TConfig = TZelConfig;
    using TOpen = TZelOpen;
    using TClose = TZelClose;
    using TRead = TZelRead;
    using TImport = TZelImport;
    using TCanExport = TZelCanExport;
    using TExport = TZelExport;

    class TCall
    {
    public:
        TCall(const TPlugin &, const QString &arg1 = QString(), const QString &arg2 = QString())
            : FArg1(arg1), FArg2(arg2)
        {}

        const char16_t *Arg1() const { return Wide(FArg1); }
        const char16_t *Arg2() const { return Wide(FArg2); }
        char16_t **Result() { return &FResult.Text; }
        template <typename Export, typename... Args>
        auto Invoke(Export call, Args... args)
        {
            return call(args...);
        }
        bool Finish(ZelBool answer) const { return answer != 0; }
        // value: the result's text when the call answered true.
        bool Finish(ZelBool answer, QString &value) const;

    private:
        static const char16_t *Wide(const QString &text)
        {
            return reinterpret_cast<const char16_t *>(text.utf16());
        }
        struct TResult
        {
            char16_t *Text = nullptr;
            ~TResult();
        };

        QString FArg1;
        QString FArg2;
        TResult FResult;
    };
};
using TPluginStd = TPluginOf<TPluginStdKind>;
