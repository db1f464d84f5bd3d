#pragma once

#include "foundation/base/Global.h"
#include "series/Series.Mess.h"

#include <QString>
#include <QTemporaryDir>

// Measurement files for the series tests: the measurement tests' sample with the first box slot's block,
// measurement and instance number, the standard and measuring kind set as a test needs them.
struct TSampleFile
{
    int Block = 12;
    int MessNum = 1;
    int Instance = 1;
    TRichtlinie Standard = richtKfz1;
    int MeasKind = 0;
    int Rows = 2;
    TSyncMode SyncMode = smNone;
    int DataSet = 0;
    // The minute of the hour the first box slot measured in, to space a series' files apart.
    int Minute = 30;
};

// Saves the sample at path (the extension picks the format, the folder is created) and answers path.
QString SaveSample(const QString &path, const TSampleFile &spec = {});

// A temporary folder with the paths of files in it.
class TSampleFolder
{
public:
    QString Path(const QString &name) const;
    QString Root() const { return FDir.path(); }

private:
    QTemporaryDir FDir;
};

// The series' rule of a point: the standard's defaults with the measuring kind, customer "Serienkunde" and
// object "Halle 3".
PRule SeriesRule(TRichtlinie standard, int measKind);
