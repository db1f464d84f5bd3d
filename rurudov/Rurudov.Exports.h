#pragma once

#include "plugins/interface/PlugIn.Types.h"

class TRurudov;

// The exports of the library (with C linkage, see PlugIn.Types): CheckPlugInVers, GetFileVersion (the
// library's version resource) and QueryInterface, which hands out the interfaces of the library's one
// TRurudov, made on the host's first request and freed when the library is unloaded.

// Sets both to nullptr, then to the interfaces of object when there is one.
void HandOutInterfaces(TRurudov *object, IClientCmmd **cmmd, IClientData **data);
