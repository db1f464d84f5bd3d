/*
 * Binds the exports of a loaded library and calls those of the plain kind. TPlugin looks names up
 * with dlsym and insists on "Supports"; TPluginStd binds the others, which may be missing, and
 * tests each pointer before use. Output strings go through TakeResult, which copies the text and
 * frees the library's memory.
 */
#include "templateproc/core/Zep.Plugin.h"

#include "templateproc/core/Zep.Errors.h"

#include <QCoreApplication>

#include <cstdlib>
#include <memory>

#include <dlfcn.h>

namespace {

// The pointer leads into the QString's own zero-terminated buffer, so it holds only while that
// string lives unchanged.
const char16_t *Wide(const QString &text)
{
    return reinterpret_cast<const char16_t *>(text.utf16());
}

// An output string of the library, freed with free as the contract says.
struct TFreeWide
{
    void operator()(char16_t *text) const { std::free(text); }
};
using TWideResult = std::unique_ptr<char16_t, TFreeWide>;

// Runs a call with one output string: the text when the call answered true, else empty; the string is
// freed in both cases.
template <typename Call>
bool TakeResult(QString &value, Call call)
{
    // Starts as null, so a library that leaves it untouched gives an empty value and nothing to
    // free.
    char16_t *out = nullptr;
    const bool answered = call(&out) != 0;
    // Takes ownership before the answer is looked at, so the string is freed after a false answer
    // and also when the conversion raises.
    const TWideResult result(out);
    value = answered && result ? QString::fromUtf16(result.get()) : QString();
    return answered;
}

} // namespace

TPlugin::TPlugin(const QString &name, void *module)
    : FName(name), FModule(module), FCallSupports(Entry<TZelSupports>("Supports"))
{
    // Checked here once, because Supports() calls through the pointer without a test.
    if (!FCallSupports)
        throw EPluginError(
            QCoreApplication::translate("Zep.Plugin", "Das Plugin \"%1\" unterstützt keine ZEL-Features")
                .arg(name));
}

void *TPlugin::Symbol(const char *name) const
{
    return dlsym(FModule, name);
}

TPluginStd::TPluginStd(const QString &name, void *module)
    : TPlugin(name, module), FCallConfig(Entry<TZelConfig>("Config")), FCallOpen(Entry<TZelOpen>("Open")),
      FCallClose(Entry<TZelClose>("Close")), FCallRead(Entry<TZelRead>("Read")),
      FCallImport(Entry<TZelImport>("Import")), FCallCanExport(Entry<TZelCanExport>("CanExport")),
      FCallExport(Entry<TZelExport>("Export"))
{}

bool TPluginStd::Config(const QString &data)
{
    if (!FCallConfig)
        return false;
    // No answer is taken from the export, so true means only that it was called.
    FCallConfig(Wide(data));
    return true;
}

bool TPluginStd::Open(const QString &name, const QString &fileName)
{
    return FCallOpen && FCallOpen(Wide(name), Wide(fileName)) != 0;
}

void TPluginStd::Close()
{
    if (FCallClose)
        FCallClose();
}

bool TPluginStd::Read(const QString &expr, QString &value)
{
    // Cleared first, since without the export the && below skips TakeResult and the caller's old
    // text would remain.
    value.clear();
    return FCallRead && TakeResult(value, [&](char16_t **out) { return FCallRead(Wide(expr), out); });
}

bool TPluginStd::Import(const QString &name, const QString &fileName, QString &value)
{
    value.clear();
    return FCallImport &&
           TakeResult(value, [&](char16_t **out) { return FCallImport(Wide(name), Wide(fileName), out); });
}

bool TPluginStd::CanExport(const QString &fileName)
{
    return FCallCanExport && FCallCanExport(Wide(fileName)) != 0;
}

bool TPluginStd::Export(const QString &value, const QString &fileName)
{
    return FCallExport && FCallExport(Wide(value), Wide(fileName)) != 0;
}
