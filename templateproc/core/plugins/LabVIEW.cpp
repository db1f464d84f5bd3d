/*
 * Finds out whether a library needs the run-time engine, binds the engine's two handle functions
 * and converts between QString and its string handles. IsLabVIEWLibrary passes the reported module
 * to LoadLabVIEWRuntime, which stores the functions in the process-wide Runtime. NewLHandle and
 * DisposeLHandle work on a copy of it, so a binding must come before the first new handle.
 */
#include "templateproc/core/plugins/LabVIEW.h"

#include <QCoreApplication>

#include <cstring>
#include <mutex>
#include <new>

#include <dlfcn.h>

namespace {

struct TRuntime
{
    TLNewHandle NewHandle = nullptr;
    TLDisposeHandle DisposeHandle = nullptr;
};

std::mutex RuntimeLock;
TRuntime Runtime;

// Copying under the lock gives a matching pair of functions and lets the engine be called without
// holding the lock.
TRuntime BoundRuntime()
{
    const std::lock_guard lock(RuntimeLock);
    return Runtime;
}

[[noreturn]] void NoRuntime()
{
    throw ELabVIEW(
        QCoreApplication::translate("LabVIEW", "Die \"LabVIEW Runtime Engine\" kann nicht geladen werden."));
}

constexpr std::int32_t StatusTextSize = 1024;

} // namespace

bool IsLabVIEWLibrary(void *module)
{
    const auto status = reinterpret_cast<TLDLLStatus>(dlsym(module, "LVDLLStatus"));
    if (!status)
        return false;
    char text[StatusTextSize] = {};
    void *runtime = nullptr;
    if (status(text, StatusTextSize, &runtime) != 0) {
        // A library that fills all 1024 bytes without a NUL would otherwise let the conversion
        // read past the buffer.
        text[StatusTextSize - 1] = '\0';
        throw ELabVIEW(QString::fromLocal8Bit(text));
    }
    LoadLabVIEWRuntime(runtime);
    return true;
}

void LoadLabVIEWRuntime(void *module)
{
    if (!module)
        NoRuntime();
    // Filled locally and published only when complete, so a failed binding leaves the previous
    // engine in place.
    TRuntime runtime;
    runtime.NewHandle = reinterpret_cast<TLNewHandle>(dlsym(module, "DSNewHandle"));
    runtime.DisposeHandle = reinterpret_cast<TLDisposeHandle>(dlsym(module, "DSDisposeHandle"));
    if (!runtime.NewHandle || !runtime.DisposeHandle)
        NoRuntime();
    const std::lock_guard lock(RuntimeLock);
    Runtime = runtime;
}

QString LStrText(const TLStringBlock *block)
{
    if (block->Len <= 0)
        return QString();
    // The length is passed because the block holds a byte count and no closing NUL.
    return QString::fromLocal8Bit(reinterpret_cast<const char *>(block->Text), block->Len);
}

QString LHandleText(TLStringHandle handle)
{
    if (!handle || !*handle)
        return QString();
    return LStrText(*handle);
}

TLStringHandle NewLHandle(const QString &text)
{
    const TRuntime runtime = BoundRuntime();
    if (!runtime.NewHandle)
        NoRuntime();
    const QByteArray bytes = text.toLocal8Bit();
    // The size is the count field plus the encoded bytes: "abc" needs 4 + 3 = 7. Len counts bytes,
    // which can differ from the number of characters in text.
    const auto handle = reinterpret_cast<TLStringHandle>(
        runtime.NewHandle(offsetof(TLStringBlock, Text) + std::size_t(bytes.size())));
    if (!handle || !*handle)
        throw std::bad_alloc();
    (*handle)->Len = std::int32_t(bytes.size());
    std::memcpy((*handle)->Text, bytes.constData(), std::size_t(bytes.size()));
    return handle;
}

void DisposeLHandle(TLStringHandle &handle)
{
    if (!handle)
        return;
    const TRuntime runtime = BoundRuntime();
    // Without a bound engine the handle is only set to null.
    if (runtime.DisposeHandle)
        runtime.DisposeHandle(reinterpret_cast<void **>(handle));
    handle = nullptr;
}
