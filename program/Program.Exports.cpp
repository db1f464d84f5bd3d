// What the program offers a plug-in by name, with C linkage as a plug-in's own exports: the interface
// version it speaks here, and GetFileVersion (foundation/base/Versions) with the program's own version.
// Program.exports.list lets only these two out of the executable.
#include "plugins/interface/PlugIn.Types.h"

extern "C" bool CheckPlugInVers(std::int32_t version)
{
    return version == PlugInInterfaceVersion;
}
