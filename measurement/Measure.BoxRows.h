#pragma once

#include "box/protocol/Sensor.Types.h"
#include "foundation/base/Global.h"
#include "measurement/Rule.Types.h"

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

// How the box handed over the travel of a measurement that recorded it (its record's Interleave, one
// travel sample per that many force samples, is not 0).
enum TBoxTravel : std::uint8_t
{
    // The box recorded no travel, or its record says none.
    btrNone,
    // Read as a curve of its own (Travel).
    btrApart,
    // Inside the force samples (without a codec), after each group of force samples (Sensor.Interleave).
    btrInterleaved
};

// One measurement as a box hands it over: its record (header, result values, version), its force
// curve and, when the record says the box recorded travel, the travel samples with the box's travel
// per digit and the offset that the measuring window set.
struct TBoxMeasurement
{
    TSenItem Item{};
    TBoxCurve Force{};
    TBoxTravel TravelForm = btrNone;
    TSamples Travel{}; // btrApart
    double Increment = 0.0;
    double TravelOffset = 0.0;
};

// The one way box samples become the force channel of a measured row: in the force unit of the
// standard, with the box's time step and, for codec bytes, exactly the record's sample count. A rate
// that is no positive number, or a curve with more samples than the record counts, is refused with
// EMorvellant before the row changes.
void SetBoxForce(TRow &row, const TErgebnis &ergebnis, TRichtlinie standard, const TBoxCurve &curve);

// The rows of a measurement: its force channel by SetBoxForce and, when the box recorded travel, the
// travel channel in the length unit of the standard, one stored sample per Interleave force samples,
// scaled by the increment and shifted by the offset. Interleaved samples are parted first; interleaved
// codec bytes are refused with EMorvellant before the row changes.
void SetBoxRows(TRow &row, TRichtlinie standard, const TBoxMeasurement &measurement);
