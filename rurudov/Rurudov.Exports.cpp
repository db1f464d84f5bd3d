/*
 * Fills the caller's two interface slots from one object; a null slot is skipped, a missing object
 * leaves nullptr.
 */
#include "rurudov/Rurudov.Exports.h"

#include "rurudov/Rurudov.Main.h"

void HandOutInterfaces(TRurudov *object, IClientCmmd **cmmd, IClientData **data)
{
    if (cmmd)
        *cmmd = nullptr;
    if (data)
        *data = nullptr;
    if (!object)
        return;
    if (cmmd)
        *cmmd = object;
    if (data)
        *data = object;
}
