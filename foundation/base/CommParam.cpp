/*
 * Overlays one set of serial port parameters on another, with a range test for each field it takes
 * over.
 */
#include "foundation/base/CommParam.h"

TCommParam MergeCommParam(const TCommParam &current, const TCommParam &value)
{
    TCommParam merged = current;
    if (!value.Port.isEmpty())
        merged.Port = value.Port;
    // A default-constructed value still sets 9600 here, as its default is in range.
    if (value.BaudRate > 0)
        merged.BaudRate = value.BaudRate;
    if (value.DataBits >= 4 && value.DataBits <= 8)
        merged.DataBits = value.DataBits;
    if (value.StopBits >= 0 && value.StopBits <= 2)
        merged.StopBits = value.StopBits;
    if (value.Parity >= 0 && value.Parity <= 4)
        merged.Parity = value.Parity;
    return merged;
}
