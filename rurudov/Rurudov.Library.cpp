// The shared library's exports and its one object (see Rurudov.Exports.h).
#include "rurudov/Rurudov.Exports.h"

#include "rurudov/Rurudov.Main.h"

namespace {
// The library's one object. It is made when the host first asks for it, which it does right after
// loading, rather than by the loader: by then every other object of the library is initialised.
struct TLibraryObject
{
    bool Tried = false;
    std::unique_ptr<TRurudov> Object;

    TRurudov *Get() noexcept
    {
        if (!Tried) {
            Tried = true;
            try {
                Object = std::make_unique<TRurudov>();
            } catch (...) {
                // Without its settings the plug-in has no object; the host then holds no interfaces.
            }
        }
        return Object.get();
    }
} Library;
} // namespace

extern "C" bool CheckPlugInVers(std::int32_t version)
{
    return version == PlugInInterfaceVersion;
}

extern "C" void QueryInterface(IClientCmmd **cmmd, IClientData **data)
{
    HandOutInterfaces(Library.Get(), cmmd, data);
}
