// A program of the box protocol, the ground floor of the box folder, that includes the sensor service, the
// floor at the top of the same folder and library. The row compiles against a view of its own, so the
// folder's library being linked does not let it through. Without MORV_PLANT it uses the box protocol alone.
#ifdef MORV_PLANT
#include "box/service/Sensor.Ticker.h"
static_assert(sizeof(TTickerThread) > 0);
#endif
#include "box/protocol/Sensor.Types.h"

int main()
{
    return SameBoxFamily(IdNrToBoxType(0), IdNrToBoxType(0)) ? 0 : 1;
}
