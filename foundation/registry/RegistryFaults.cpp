/*
 * Routes fault texts to one process-wide sink, or to Qt's logging while none is set.
 */
#include "foundation/registry/RegistryFaults.h"

#include <QLoggingCategory>
#include <atomic>

namespace {

Q_LOGGING_CATEGORY(lcRegistry, "morv.registry")

std::atomic<TRegistryFaultSink> g_sink{nullptr};

} // namespace

void ReportRegistryFault(const QString &text)
{
    // Loaded once, so a concurrent swap cannot null the pointer between test and call.
    if (const TRegistryFaultSink sink = g_sink.load())
        sink(text);
    else
        qCWarning(lcRegistry).noquote() << text;
}

TRegistryFaultSink SetRegistryFaultSink(TRegistryFaultSink sink)
{
    return g_sink.exchange(sink);
}
