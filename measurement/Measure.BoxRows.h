#pragma once

#include "box/protocol/Sensor.Types.h"
#include "foundation/base/Global.h"

#include <QByteArray>

class TRow;

// The force curve of a measurement as a box delivers it: either the codec bytes read out of the box's
// memory (the box fills the last word with zero bits, so the sample count of the measurement's box
// record says where the curve ends), or the samples a driver kept of a run. One sample is one digit of
// the box (1/16 N).
struct TBoxCurve
{
    double Rate = 0.0; // samples per second, from the box's rate code of the measurement
    TCodec Codec = cdNone;
    QByteArray Coded; // with a codec
    TSamples Samples; // without one
};

// The one way box samples become the force channel of a measured row: in the force unit of the
// standard, with the box's time step and, for codec bytes, exactly the record's sample count. A rate
// that is no positive number, or a curve with more samples than the record counts, is refused with
// EMorvellant before the row changes.
void SetBoxForce(TRow &row, const TErgebnis &ergebnis, TRichtlinie standard, const TBoxCurve &curve);
