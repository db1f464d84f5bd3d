#pragma once

#include "templateproc/core/Zep.Plugin.h"

// A library of the run-time kind: its strings cross as engine handles that live for one call, and it
// reports failures in an error cluster. A cluster whose status is set with a code other than 0 raises
// EPluginError after the call, with the library's "ErrInfo" text or "Fehler <code> bei <source>". The
// engine must be bound before the object is made (IsLabVIEWLibrary).
class TPluginLabVIEW : public TPlugin
{
public:
    TPluginLabVIEW(const QString &name, void *module);

    bool Config(const QString &data) override;
    bool Open(const QString &name, const QString &fileName) override;
    void Close() override;
    bool Read(const QString &expr, QString &value) override;
    bool Import(const QString &name, const QString &fileName, QString &value) override;
    bool CanExport(const QString &fileName) override;
    bool Export(const QString &value, const QString &fileName) override;

private:
    class TCall;

    TLConfig FCallConfig;
    TLOpen FCallOpen;
    TLClose FCallClose;
    TLRead FCallRead;
    TLImport FCallImport;
    TLCanExport FCallCanExport;
    TLExport FCallExport;
    TLErrInfo FCallErrInfo;
    TLError FError{};
    TLStringHandle FTempI1 = nullptr;
    TLStringHandle FTempI2 = nullptr;
    TLStringHandle FResult = nullptr;
};
