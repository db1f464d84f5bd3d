/*
 * Passes an upload's reads and writes straight to the program's options and keeps no copy, so a
 * change made elsewhere shows at once; only SetUpLoadNr saves and broadcasts, the other setter
 * changes a field.
 */
#include "app/options/Upload.Settings.h"

#include "app/options/Unit_Options.h"

TMeasOptions &TUploadSettings::MeasOptions()
{
    return FOptions;
}

qint32 TUploadSettings::UpLoadNr() const
{
    return FOptions.UpLoadNr();
}

void TUploadSettings::SetUpLoadNr(qint32 value)
{
    FOptions.SetUpLoadNr(value);
}

TMessIndex TUploadSettings::UpLoadId() const
{
    return FOptions.UpLoadId;
}

void TUploadSettings::SetUpLoadId(TMessIndex value)
{
    FOptions.UpLoadId = value;
}

bool TUploadSettings::NoAutoFiles() const
{
    return FOptions.NoAutoFiles;
}

TRichtlinie TUploadSettings::CurrentStandard() const
{
    return FOptions.Richtlinie;
}
