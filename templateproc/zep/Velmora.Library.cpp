// The exports of the shared library Velmora: the class factory of "Velmora.ZelProc" and its registration.
#include "foundation/com/InProc.Registry.h"
#include "templateproc/zep/Unit_Velmora.h"

#include <QString>

#include <dlfcn.h>

namespace {

// This library's own file, as the loader found it.
QString OwnFile()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&OwnFile), &info) == 0 || !info.dli_fname)
        return QString();
    return QString::fromLocal8Bit(info.dli_fname);
}

constexpr HRESULT SELFREG_E_CLASS = HRESULT(0x80040201u);

} // namespace

extern "C" IClassFactory *DllGetClassObject(const char *clsid)
{
    static TZelProcFactory factory;
    if (!clsid || QUuid(QLatin1String(clsid)) != ZelProcClsid)
        return nullptr;
    return &factory;
}

extern "C" HRESULT DllRegisterServer()
{
    try {
        RegisterInProcClass(ZelProcProgId, ZelProcClsid, OwnFile());
        return S_OK;
    } catch (...) {
        return SELFREG_E_CLASS;
    }
}

extern "C" HRESULT DllUnregisterServer()
{
    try {
        UnregisterInProcClass(ZelProcProgId, ZelProcClsid);
        return S_OK;
    } catch (...) {
        return SELFREG_E_CLASS;
    }
}

// The library is never unloaded: its objects may be held by callers that know nothing of it.
extern "C" HRESULT DllCanUnloadNow()
{
    return HRESULT(1);
}
