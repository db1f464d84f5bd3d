#pragma once

#include "box/drivers/Sensor.Standards.h"
#include "box/protocol/Sensor.Types.h"

#include <cstdint>
#include <functional>

// The priority of a slot's ticker thread while the newer box streams.
enum TTickerPriority : uint8_t
{
    tpNormal,
    tpHigher
};
using TTickerPriorityHook = std::function<void(TSensorNum sn, TTickerPriority priority)>;

// What a driver is handed by whoever makes it (the sensor service's driver factory, a test): the family
// of each standard, without which a box would play the wrong profile or keep the wrong measuring kind,
// and the service's way to change the priority of the slot's ticker (none: the priority stays).
struct TDriverSetup
{
    TBoxStandardLookup Standards;
    TTickerPriorityHook TickerPriority;
};
