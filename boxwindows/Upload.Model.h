#pragma once

#include "boxwindows/Sensor.Model.h"

#include <array>
#include <memory>

class IUpload;
class TMeasUpload;
class TOptions;

// Reads measurements stored in the main box and files them into a measurement object, one task on a
// pool thread named "Upload" that holds the box for the whole upload. Per measurement it reads the
// header, the result values, the force curve (decoded as far as the reply goes, at most the header's
// sample count) and, when the box recorded travel, the travel curve (a second transfer, or interleaved
// with the force), showing the progress; then it hands the measurement over to the main thread once,
// where the measurement object files it (Measure.Types.h), saved when the variant says so, and deletes
// it in the box when the options say so. The variants decide which slots are read. The measurement
// object ends the upload on every way out once one measurement was handed over, also after a box error
// or when the window closes.
class TUploadModel : public TSensorModel
{
public:
    TUploadModel(ISensorForm &form, std::shared_ptr<TMeasUpload> saveMeas, TOptions &options);

    bool Ready() const { return FReady; }
    bool Run() const { return FRun; }
    int Volume() const { return FVolume; }
    int Measures() const { return FMeasures; }
    // The name of the measurement being read ("Ident.Messung").
    QString UpldName() const;
    void SetWegOffset(double value) { FWegOffset = value; }
    double WegOffset() const { return FWegOffset; }
    // Starts the upload as a task.
    void Start();

    void UpdateSensorInfo(ISensor &sender, bool online) override;
    QString GetModelName() const override;

protected:
    virtual bool HasMore() = 0;
    // Ticker thread, when the box comes online.
    virtual void Prepare(IUpload &upload) = 0;
    virtual void NextMeasurement();
    virtual void UpdateEstimate() {}
    virtual bool SaveNow() { return true; }
    virtual void AfterSave(IUpload &upload);
    // The measurement being read is one of the box's earlier ones, read before its last sequence.
    virtual bool PreLoad() const { return false; }

    void LoadMap(IUpload &upload);
    void SetNextIndex(int value);
    bool Discrete() const { return FDiscrete; }

    std::shared_ptr<TMeasUpload> FSaveMeas;
    TOptions &FOptions;
    std::atomic<bool> FReady{false};
    std::atomic<bool> FRun{false};
    TBelegung FBelegung;
    int FBelegAnz = 0;
    std::atomic<int> FVolume{0};
    std::atomic<int> FMeasures{0};
    int FIndex = 0;
    int FNextIndex = 0;
    TErgebnis FErgebnis;
    bool FDiscrete = false;
    bool FAuto = false;
    std::atomic<int> FLevel{0};
    std::atomic<int> FPackCount{0};
    int FCount = 0;
    double FWegOffset = 0.0;

private:
    // Ticker thread: whether the window was told that the box keeps no measurements.
    bool FNoUploadTold = false;
    void UploadTask();
    // One measurement; false for an empty slot.
    bool LoadMessung(IUpload &upload, bool &begun);
    // One curve of the measurement being read, at most count samples; its samples count as loaded.
    TSamples LoadComponent(IUpload &upload, TWaveForm comp, int count);
};

// The measurements of the last sequence, after a run in the measuring window; saved once, after the
// last of them.
class TUploadOneModel : public TUploadModel
{
public:
    TUploadOneModel(ISensorForm &form, std::shared_ptr<TMeasUpload> saveMeas, TOptions &options);
    QString GetModelName() const override;

protected:
    bool HasMore() override;
    void Prepare(IUpload &upload) override;
    void NextMeasurement() override;
    bool SaveNow() override;

    // Reads the slots of the last sequence (at most 5, each below 256; more raise ERangeError).
    void PrepareLast(IUpload &upload);

    std::array<int, 6> FIndexList{};
    int FListIx = 1;
};

// First the older measurements still in the box, one by one, then the last sequence as the one-shot
// upload reads it.
class TUploadAutoModel : public TUploadOneModel
{
public:
    using TUploadOneModel::TUploadOneModel;
    QString GetModelName() const override;

protected:
    bool HasMore() override;
    void Prepare(IUpload &upload) override;
    void NextMeasurement() override;
    bool SaveNow() override;
    bool PreLoad() const override { return FPreLoad; }

private:
    bool FPreLoad = false;
    int FMeasures2 = 0;
};

// Every occupied slot of the box, with the volume and time still to transfer.
class TUploadAllModel : public TUploadModel
{
public:
    TUploadAllModel(ISensorForm &form, std::shared_ptr<TMeasUpload> saveMeas, TOptions &options);
    QString GetModelName() const override;

    // Samples transferred so far.
    int Loaded() const { return FLevel + FPackCount; }
    int KByte() const { return FKByte; }
    int Zeit() const { return FZeit; }
    // Kilobytes and seconds for rest samples; fast: discrete compressed transfer.
    static std::pair<int, int> Estimate(int rest, bool fast);

protected:
    bool HasMore() override;
    void Prepare(IUpload &upload) override;
    void NextMeasurement() override;
    void UpdateEstimate() override;
    bool SaveNow() override;
    void AfterSave(IUpload &upload) override;

private:
    std::atomic<int> FKByte{-1};
    std::atomic<int> FZeit{-1};
};
