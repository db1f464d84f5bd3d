/*
 * Holds the parts of the plug-in classes that do not depend on the kind's export types: symbol
 * lookup, the required "Supports" check and the release of plain result strings.
 */
#include "templateproc/core/plugins/Zep.Plugin.h"

#include "templateproc/core/base/Zep.Errors.h"

#include <QCoreApplication>

#include <cstdlib>

#include <dlfcn.h>

// FModule is declared before FCallSupports and so is set first, which the lookup through Entry
// needs.
TPlugin::TPlugin(const QString &name, void *module)
    : FName(name), FModule(module), FCallSupports(Entry<TZelSupports>("Supports"))
{
    if (!FCallSupports)
        throw EPluginError(
            QCoreApplication::translate("Zep.Plugin", "Das Plugin \"%1\" unterstützt keine ZEL-Features")
                .arg(name));
}

void *TPlugin::Symbol(const char *name) const
{
    return dlsym(FModule, name);
}

// Runs whatever the call answered; free ignores a null pointer.
TPluginStdKind::TCall::TResult::~TResult()
{
    std::free(Text);
}

bool TPluginStdKind::TCall::Finish(ZelBool answer, QString &value) const
{
    value = answer && FResult.Text ? QString::fromUtf16(FResult.Text) : QString();
    return Finish(answer);
}
