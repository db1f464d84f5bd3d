#pragma once

#include "box/protocol/Sensor.Types.h"

#include <cstdint>
#include <limits>
#include <memory>

// The configuration window that fits a box.
enum TConfigWindow : uint8_t
{
    // With the box clock, the display multiplexing, the incremental encoder, the speed scale and the
    // travel interleave.
    cwClockAndEncoder,
    // With a Bluetooth page instead of those.
    cwBluetooth
};

// The lines of a measurement's details that depend on the box that recorded it. Each number is the first
// firmware build whose records hold the line; Never for a box whose records never do.
struct TRecordDetails
{
    static constexpr int Never = std::numeric_limits<int>::max();

    // The box's own rating, the travel interleave and the incremental encoder.
    int RatingAndTravel = Never;
    int EffectiveForce = Never;
    int PulseDuration = Never;
    int AutoSequence = 0;
    // The records come from the simulated box.
    bool Simulated = false;
    // The texts of the records' codes of sample rate and incremental encoder.
    std::shared_ptr<const TSensorParam> Codes;
};

// What a box can do: the one description that the windows ask, so that they follow its answers and never
// ask which model a box is. The driver of a box answers it (ISensor::Capabilities), with the features
// of the box's firmware and what its settings allow; for a box not yet online the driver factory answers
// by its table of the models (TSensorFactory::Capabilities), each row the model's own description from
// its driver class, which knows no firmware yet (no features).
struct TBoxCapabilities
{
    // The features of the box's firmware.
    TFeatures Features{};
    // The box keeps what it measures in its memory, for the upload windows to read (the older model
    // unless its save mode says otherwise). A box that hands out its last run without keeping the
    // earlier ones has featureUpload alone.
    bool KeepsMeasurements = false;
    TConfigWindow ConfigWindow = cwBluetooth;
    // The codes of gain, sample rate and incremental encoder that the configuration window offers.
    std::shared_ptr<const TSensorParam> ConfigCodes;
    // What the details show of a measurement the box recorded.
    TRecordDetails Details;

    bool Has(TFeature feature) const { return Features.contains(feature); }
};
