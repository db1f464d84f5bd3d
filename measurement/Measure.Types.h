#pragma once

#include "foundation/base/Global.h"

struct TBoxMeasurement;

// How one measurement of an upload is filed.
struct TFiling
{
    // One of the box's earlier measurements, read before its last sequence: a file of its block on
    // the disk decides whether it begins a new block.
    bool PreLoad = false;
    // The last measurement of its file: the file is saved. The sub-measurements of a multiple
    // measurement share a file, which is saved once, after the last of them.
    bool Save = true;
    // A single measurement filed into the main window's measurement, named by a plug-in or a DDE
    // client; false when a box's whole memory is read.
    bool Auto = false;
};

// How the box windows file the measurements they read out of a box: on the main thread, Reset once
// when an upload starts, FileBoxMeasurement once per measurement with its record and curves (its rows
// made by Measure.BoxRows, evaluated, saved as the filing says), EndUpload when the upload ends.
class ISaveMeas
{
public:
    virtual void Reset() = 0;
    virtual void FileBoxMeasurement(const TBoxMeasurement &measurement, const TFiling &filing) = 0;
    virtual void EndUpload() = 0;

protected:
    ~ISaveMeas() = default;
};

// What the measuring window keeps of the filing object after an upload: the rating of the measurement
// filed last, and the withdrawal of that measurement when the box discards it.
class IStore
{
public:
    virtual TValid StoreValid() = 0;
    virtual void StoreDone() = 0;

protected:
    ~IStore() = default;
};
