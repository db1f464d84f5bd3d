#pragma once

#include "templateproc/core/ZelPluginApi.h"

#include <QString>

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

protected:
    // Raises EPluginError "Das Plugin "name" unterstützt keine ZEL-Features" when the library lacks
    // "Supports".
    TPlugin(const QString &name, void *module);

    // The export of that name; nullptr when the library has none.
    template <typename T>
    T Entry(const char *name) const
    {
        return reinterpret_cast<T>(Symbol(name));
    }

private:
    void *Symbol(const char *name) const;

    QString FName;
    void *FModule;
    TZelSupports FCallSupports;
};

// A library of the plain kind: UTF-16 strings, no error reports.
class TPluginStd : public TPlugin
{
public:
    TPluginStd(const QString &name, void *module);

    bool Config(const QString &data) override;
    bool Open(const QString &name, const QString &fileName) override;
    void Close() override;
    bool Read(const QString &expr, QString &value) override;
    bool Import(const QString &name, const QString &fileName, QString &value) override;
    bool CanExport(const QString &fileName) override;
    bool Export(const QString &value, const QString &fileName) override;

private:
    TZelConfig FCallConfig;
    TZelOpen FCallOpen;
    TZelClose FCallClose;
    TZelRead FCallRead;
    TZelImport FCallImport;
    TZelCanExport FCallCanExport;
    TZelExport FCallExport;
};
