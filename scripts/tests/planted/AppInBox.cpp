// A program over the box layer that includes a unit of the program level, a floor far above it. The header
// needs nothing the box layer lacks, so only the include view refuses it. Without MORV_PLANT it uses the box
// protocol, a floor of its own.
#ifdef MORV_PLANT
#include "app/main/Meas.Naming.h"
#endif
#include "box/protocol/Sensor.Types.h"

int main()
{
#ifdef MORV_PLANT
    IPlugInData *plugIns = nullptr;
    if (plugIns)
        return 2;
#endif
    return IdNrToBoxName(0).isNull() ? 1 : 0;
}
