#pragma once

#include "measurement/Measure.Options.h"
#include "measurement/Measure.Upload.h"

// The program options an upload reads, held in memory as the program holds them: a new block number
// takes the stored identity back to (0, 0).
class TTestUploadSettings : public IUploadSettings
{
public:
    TMeasOptions &MeasOptions() override { return Options; }
    qint32 UpLoadNr() const override { return Nr; }
    void SetUpLoadNr(qint32 value) override
    {
        if (value != Nr)
            Id = TMessIndex{0, 0};
        Nr = value;
    }
    TMessIndex UpLoadId() const override { return Id; }
    void SetUpLoadId(TMessIndex value) override { Id = value; }
    bool NoAutoFiles() const override { return NoFiles; }
    TRichtlinie CurrentStandard() const override { return Current; }

    TMeasOptions Options;
    qint32 Nr = 4;
    TMessIndex Id;
    bool NoFiles = false;
    TRichtlinie Current = richtKom;
};
