#pragma once

#include "foundation/base/Global.h"

class TRow;
struct TSenItem;

// How the box windows file the measurements they read out of a box: on the main thread, Reset once
// when an upload starts; per measurement BeginUpload with its box record, CurrentRow and that row's
// SetData_F (through the box channel conversion of Measure.BoxRows) for each channel, EvaluateUpload
// and SaveUpload; EndUpload when the upload ends. Auto is true for single measurements filed into the
// main window's measurement, false when a box's whole memory is read. The single-measurement upload
// that also takes the box's earlier measurements sets the pre-load state before each record.
class ISaveMeas
{
public:
    virtual void Reset() = 0;
    virtual void SetPreLoad(bool value) = 0;
    virtual void BeginUpload(const TSenItem &item) = 0;
    virtual void EvaluateUpload() = 0;
    virtual TRow &CurrentRow() = 0;
    virtual void SaveUpload(bool autoMode) = 0;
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
