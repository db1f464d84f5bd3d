/*
 * Passes each call straight to the program options it refers to and keeps no copy, so changes show
 * at once.
 */
#include "app/UploadSettings.h"

#include "app/Unit_Options.h"

TMeasOptions &TProgramUploadSettings::MeasOptions()
{
    return FOptions;
}

qint32 TProgramUploadSettings::UpLoadNr() const
{
    return FOptions.UpLoadNr();
}

void TProgramUploadSettings::SetUpLoadNr(qint32 value)
{
    // According to TOptions, a changed number resets UpLoadId, so an id set before this call is
    // lost.
    FOptions.SetUpLoadNr(value);
}

TMessIndex TProgramUploadSettings::UpLoadId() const
{
    return FOptions.UpLoadId;
}

void TProgramUploadSettings::SetUpLoadId(TMessIndex value)
{
    FOptions.UpLoadId = value;
}

bool TProgramUploadSettings::NoAutoFiles() const
{
    return FOptions.NoAutoFiles;
}

TRichtlinie TProgramUploadSettings::CurrentStandard() const
{
    return FOptions.Richtlinie;
}
