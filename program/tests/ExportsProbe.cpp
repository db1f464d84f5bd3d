// A library that the exports test preloads into the real program: before the program's main runs it
// looks up the program's exports by name as a plug-in does, writes what they answer to the file that
// MORV_EXPORTS_PROBE names and ends the process.
#include "foundation/base/Versions.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

__attribute__((constructor)) void Probe()
{
    const char *path = std::getenv("MORV_EXPORTS_PROBE");
    if (!path)
        return;
    FILE *out = std::fopen(path, "w");
    if (!out)
        _exit(2);
    if (auto check = reinterpret_cast<bool (*)(std::int32_t)>(dlsym(RTLD_DEFAULT, "CheckPlugInVers")))
        std::fprintf(out, "CheckPlugInVers 8:%d 9:%d 10:%d\n", check(8), check(9), check(10));
    else
        std::fprintf(out, "CheckPlugInVers missing\n");
    if (auto version = reinterpret_cast<void (*)(TVersion *)>(dlsym(RTLD_DEFAULT, "GetFileVersion"))) {
        TVersion read{};
        version(&read);
        std::fprintf(out, "GetFileVersion %u.%u.%u.%u\n", read.Major, read.Minor, read.Revis, read.Build);
    } else {
        std::fprintf(out, "GetFileVersion missing\n");
    }
    // Everything else of the program stays inside, the text form of its version for one.
    std::fprintf(out, "GetFileVersionText %s\n",
                 dlsym(RTLD_DEFAULT, "_Z18GetFileVersionTextRK7QString") ? "exported" : "hidden");
    std::fclose(out);
    _exit(0);
}

} // namespace
