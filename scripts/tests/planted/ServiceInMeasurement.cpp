// A program over the measurement layer that includes the box service, which the measurement's row does not
// name although the measurement links the box layer: the link cannot refuse it, the include view does.
// Without MORV_PLANT it uses the box protocol, which the row names.
#ifdef MORV_PLANT
#include "box/service/Sensor.Ticker.h"
#endif
#include "box/protocol/Sensor.Types.h"

int main()
{
#ifdef MORV_PLANT
    if (TTickerThread::DefaultInterval == 0)
        return 2;
#endif
    return IdNrToBoxName(0).isNull() ? 1 : 0;
}
