/*
 * Loads plug-in libraries and passes requests along them in load order until one answers true.
 * Each request first asks a plug-in whether it supports the feature, then makes the call. Load
 * builds the list and Close empties it, after which requests find no plug-in until the next Load.
 */
#include "templateproc/core/plugins/Zep.Plugins.h"

#include "foundation/base/PathUtils.h"
#include "templateproc/core/base/Zep.Errors.h"
#include "templateproc/core/plugins/LabVIEW.h"
#include "templateproc/core/plugins/Zep.Plugin.LabVIEW.h"

#include <QCoreApplication>
#include <QFile>

#include <exception>

#include <dlfcn.h>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("Zep.Plugins", text);
}

} // namespace

TPlugins::TPlugins() = default;

TPlugins::~TPlugins() = default;

void TPlugins::Load(const QString &fileName, const QString &config)
{
    const QString name = ExtractBareFileName(fileName);
    // Never closed: a library stays loaded for the life of the process.
    void *module = dlopen(QFile::encodeName(fileName).constData(), RTLD_NOW | RTLD_LOCAL);
    // The loader's text is fetched at once, as a later call of the dl functions could replace it.
    if (!module)
        throw EPluginError(Tr("Das Plugin \"%1\" kann nicht geladen werden: %2")
                               .arg(fileName, QString::fromLocal8Bit(dlerror())));
    std::unique_ptr<TPlugin> plugin;
    // This check also binds the engine, so it must precede Config, which may create string
    // handles.
    if (IsLabVIEWLibrary(module))
        plugin = std::make_unique<TPluginLabVIEW>(name, module);
    else
        plugin = std::make_unique<TPluginStd>(name, module);
    // Listed before it is configured, so a plug-in whose Config fails or raises still takes part
    // in Close.
    TPlugin &added = *FList.emplace_back(std::move(plugin));
    if (!added.Config(config))
        throw EPluginError(Tr("Das Plugin \"%1\" unterstützt keine Konfiguration").arg(name));
}

bool TPlugins::Open(const QString &name, const QString &fileName)
{
    for (const auto &plugin : FList)
        if (plugin->Supports(zelOpenRead) && plugin->Open(name, fileName))
            return true;
    return false;
}

bool TPlugins::Read(const QString &expr, QString &value)
{
    // No record is kept of which plug-in opened a source; every reader is asked in turn until one
    // knows the expression.
    for (const auto &plugin : FList)
        if (plugin->Supports(zelOpenRead) && plugin->Read(expr, value))
            return true;
    // Needed when no plug-in was asked at all, because then nothing has cleared the caller's old
    // value.
    value.clear();
    return false;
}

bool TPlugins::Import(const QString &name, const QString &fileName, QString &value)
{
    for (const auto &plugin : FList)
        if (plugin->Supports(zelImport) && plugin->Import(name, fileName, value))
            return true;
    value.clear();
    return false;
}

TPlugin *TPlugins::CanExport(const QString &fileName)
{
    // The list keeps ownership, so the pointer is valid only until Close.
    for (const auto &plugin : FList)
        if (plugin->Supports(zelExport) && plugin->CanExport(fileName))
            return plugin.get();
    return nullptr;
}

void TPlugins::Close()
{
    // Moving the list to a local one empties FList before any plug-in is called; the objects are
    // destroyed when this method is left, also by an exception.
    const std::vector<std::unique_ptr<TPlugin>> plugins = std::move(FList);
    FList.clear();
    std::exception_ptr failure;
    for (const auto &plugin : plugins) {
        try {
            if (plugin->Supports(zelOpenRead))
                plugin->Close();
        } catch (...) {
            // Only the first failure is kept, and the remaining plug-ins are still closed before
            // it is raised again.
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}
