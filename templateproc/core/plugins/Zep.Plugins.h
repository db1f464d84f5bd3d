#pragma once

#include "templateproc/core/plugins/Zep.Plugin.h"

#include <QString>

#include <memory>
#include <vector>

// The plug-in libraries a data store loaded, asked in load order: the first one that supports a feature
// and answers true handles a request. Close ends a run: the open sources are closed and the list is
// emptied; the libraries stay loaded in the process. Used by the thread of the run only.
class TPlugins
{
public:
    TPlugins();
    ~TPlugins();
    TPlugins(const TPlugins &) = delete;
    TPlugins &operator=(const TPlugins &) = delete;

    // Loads the library (EPluginError with the loader's text when it cannot), of the run-time kind when it
    // exports "LVDLLStatus" (ELabVIEW when that one is not ready), appends it and hands it config.
    // EPluginError when it lacks "Supports" (not appended) or "Config" (appended all the same).
    void Load(const QString &fileName, const QString &config);
    // The first plug-in that takes the source; false when none does.
    bool Open(const QString &name, const QString &fileName);
    // What the first plug-in that reads expr gives; false and empty when none does.
    bool Read(const QString &expr, QString &value);
    // The XML text of the first plug-in that imports the file; false and empty when none does.
    bool Import(const QString &name, const QString &fileName, QString &value);
    // The first plug-in that will export to the file; nullptr when none will.
    TPlugin *CanExport(const QString &fileName);
    // Closes the plug-ins that read sources and empties the list, also when a Close raises (the first
    // failure passes on).
    void Close();
    bool IsEmpty() const { return FList.empty(); }

private:
    std::vector<std::unique_ptr<TPlugin>> FList;
};
