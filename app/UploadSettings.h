#pragma once

#include "measurement/Measure.Upload.h"

class TOptions;

// The program options as the filing of box uploads reads and advances them. The options outlive this
// object. Main thread only.
class TProgramUploadSettings : public IUploadSettings
{
public:
    explicit TProgramUploadSettings(TOptions &options) : FOptions(options) {}

    TMeasOptions &MeasOptions() override;
    qint32 UpLoadNr() const override;
    void SetUpLoadNr(qint32 value) override;
    TMessIndex UpLoadId() const override;
    void SetUpLoadId(TMessIndex value) override;
    bool NoAutoFiles() const override;
    TRichtlinie CurrentStandard() const override;

private:
    TOptions &FOptions;
};
