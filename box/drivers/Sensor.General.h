#pragma once

#include "box/drivers/Sensor.System.h"

struct TSegment;

// The common layer of the two real box models: the calibration block, the blocks of a configuration
// access and the version request. The models implement WriteConfig and ReadConfig with their own job on
// top of BuildConfigWrite, BuildConfigRead and ConfigValue, and their calibration setting on top of
// WriteCalib and ReadCalib.
class TSensorGen : public TSensor
{
public:
    using TSensor::TSensor;

    // Reads the version; talks to the box in the counting pass too.
    void RequestVersion() override;

    // Refuses points that the firmware's fixed-point spline cannot represent (ESpline).
    static void CheckSpline(const TCalib &calib);

protected:
    // Writes the calibration points (job jobKalib). With featureSpline the points must give a spline
    // that the firmware can hold, else ESpline and nothing is written. One configuration step.
    void WriteCalib(const TCalib &calib);
    // Reads the calibration points; an empty record in the counting pass. One configuration step.
    TCalib ReadCalib();
    // The block of a configuration write behind the operation byte; answers the send length, which
    // counts the operation byte.
    static int BuildConfigWrite(TSegment &segment, uint8_t par, uint8_t comp, TKonfTyp typ,
                                const TKonfWert &value);
    static int BuildConfigRead(TSegment &segment, uint8_t par, uint8_t comp);
    // The value of a configuration reply; a reply too short for the type raises ESensor errLen.
    static TKonfWert ConfigValue(const TSegment &reply, TKonfTyp typ);
};
