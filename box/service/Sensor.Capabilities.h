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

// What a box can do, as the windows ask it: they follow these answers and never ask which model a box is.
// The driver factory answers them for each model (TSensorFactory::Capabilities), the sensor service for
// the main box (TSensorServer::MainBoxCapabilities).
struct TBoxCapabilities
{
    // The box keeps measurements that the upload windows read from it.
    bool KeepsMeasurements = false;
    TConfigWindow ConfigWindow = cwBluetooth;
    // The codes of gain, sample rate and incremental encoder that the configuration window offers.
    std::shared_ptr<const TSensorParam> ConfigCodes;
    // What the details show of a measurement the box recorded.
    TRecordDetails Details;
};
