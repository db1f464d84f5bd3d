#pragma once

#include "measurement/Measure.Upload.h"

class TOptions;

// The program options as an upload reads and advances them: the block number goes through the options'
// own setter, which stores it and tells the other instances.
class TUploadSettings : public IUploadSettings
{
public:
    explicit TUploadSettings(TOptions &options) : FOptions(options) {}

    TMeasOptions &MeasOptions() override;
    qint32 UpLoadNr() const override;
    void SetUpLoadNr(qint32 value) override;
    TMessIndex UpLoadId() const override;
    // Stored with the options' next save, as every other value of node 1.
    void SetUpLoadId(TMessIndex value) override;
    bool NoAutoFiles() const override;
    TRichtlinie CurrentStandard() const override;

private:
    TOptions &FOptions;
};
