// Preloaded into the program that a test starts on a virtual display. For the display Qt loads Mesa's GL
// driver, which keeps a block it allocated in a global and never frees it (seen on AMD processors), and
// unloads it as the program ends: the block is then unreferenced and the leak checker fails a clean run
// for it. The driver stays loaded, so that what it holds stays reachable; every other library is
// unloaded as before.
#include <dlfcn.h>
#include <link.h>

#include <cstring>

extern "C" int dlclose(void *handle)
{
    static const auto unload = reinterpret_cast<int (*)(void *)>(dlsym(RTLD_NEXT, "dlclose"));
    link_map *library = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &library) == 0 && library && library->l_name &&
        std::strstr(library->l_name, "/dri/"))
        return 0;
    return unload(handle);
}
