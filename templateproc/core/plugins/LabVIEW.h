#pragma once

#include "foundation/base/Exceptions.h"
#include "templateproc/core/plugins/ZelPluginApi.h"

#include <QString>

// The run-time engine that libraries of the run-time kind need, and its strings. One engine per process:
// the library bound last names it. Binding and the string helpers may be called from any thread.

// The engine cannot be bound, or a library reported that it is not ready.
class ELabVIEW : public Exception
{
public:
    using Exception::Exception;
};

// Asks a loaded library whether it is of the run-time kind and, when it is, binds the engine of the module
// it reports. False for a plain library; ELabVIEW when the library reports a status other than 0 (its
// text) or the engine cannot be bound.
bool IsLabVIEWLibrary(void *module);
// Binds the engine's string-handle functions from module (a dlopen handle). There is no engine to fall
// back on: a null module, or one without the two functions, raises ELabVIEW.
void LoadLabVIEWRuntime(void *module);

// The text of a block (empty for a count of 0 or less) and of a handle (empty for a null one).
QString LStrText(const TLStringBlock *block);
QString LHandleText(TLStringHandle handle);
// A new handle holding text; an empty text gives a handle with the count 0. Raises ELabVIEW without an
// engine.
TLStringHandle NewLHandle(const QString &text);
// Frees a handle through the engine and sets it to null; nothing for a null handle.
void DisposeLHandle(TLStringHandle &handle);
