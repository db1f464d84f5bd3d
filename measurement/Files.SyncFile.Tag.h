#pragma once

#include "measurement/Files.Meas.Tag.h"

// The tagged measurement file without rows, for bringing a file on disk in line with the result
// database or a test series: Synchronisierung rewrites only the synchronisation information and the
// properties and keeps every other chunk, unknown ones included, in its place.
class TTagSyncFile : public TTagFile, public ISyncFile
{
public:
    explicit TTagSyncFile(TRichtlinie standard);

    // Through a temporary file: a failed rewrite leaves the file as it was. EMorvellant when the file
    // was not read (too old, too new, foreign).
    void Synchronisierung(bool noProps) override;
};
