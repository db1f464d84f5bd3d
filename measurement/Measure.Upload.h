#pragma once

#include "box/catalog/Sensor.Info.h"
#include "measurement/Measure.Files.h"
#include "measurement/Measure.Types.h"

#include <functional>

class TRow;
struct TMeasOptions;
struct TSenItem;

// The program options an upload reads and advances: the naming and folder settings, the block number
// and identity of the measurement filed last (shared with the other instances through the options),
// the switch that keeps uploads in memory only, and the program's current standard.
class IUploadSettings
{
public:
    virtual ~IUploadSettings() = default;
    virtual TMeasOptions &MeasOptions() = 0;
    virtual qint32 UpLoadNr() const = 0;
    // Stores and announces the block number; the stored identity goes back to (0, 0) with a new number.
    virtual void SetUpLoadNr(qint32 value) = 0;
    virtual TMessIndex UpLoadId() const = 0;
    virtual void SetUpLoadId(TMessIndex value) = 0;
    virtual bool NoAutoFiles() const = 0;
    virtual TRichtlinie CurrentStandard() const = 0;
};

// Asked before an existing file is overwritten; overwriteAll set keeps overwriting for the rest of the
// upload. False leaves the measurement unsaved. Without it a new file never takes a name that is taken:
// it begins a new block.
using TOnFileExists = std::function<bool(const QString &fileName, bool &overwriteAll)>;

// Files the measurements of a box upload: a record continues the file filed last (the sub-measurements
// of one multiple measurement share a file, one box slot each, at most five) or starts a new one; the
// rule's box slots and the rows are filled, evaluated, named and saved, the block number and the
// identity of the last measurement advance in the options, and what was filed last can be withdrawn.
// Main thread only.
class TMeasUpload : public TMeasureFile, public ISaveMeas, public IStore
{
public:
    TMeasUpload(TRichtlinie standard, IUploadSettings &settings);

    const QString &MeasName() const { return FMeasName; }
    const QString &UploadFileName() const { return FUplFileName; }
    // The file the measurement had before its last withdrawal (deleted, or without its last slot); empty
    // when it had none.
    const QString &WithdrawnFileName() const { return FWithdrawnFile; }
    int BlockNr() const { return FBlockNr; }
    // The box slot (1 to 5) of the current record.
    int Item() const { return FItem; }
    // The current record continues the file filed last, in its next slot.
    bool MayExist() const { return FMayExist; }
    bool InUpload() const { return FInUpload; }
    bool IsUpload() const { return FIsUpload; }
    void SetOnFileExists(TOnFileExists handler) { FOnExists = std::move(handler); }

    // ISaveMeas
    void Reset() override;
    // A record that would continue a file whose five slots are filled is refused with ERangeError
    // before anything changes; curves that make no rows (Measure.BoxRows) with EMorvellant, before
    // anything is saved. Empty rows are appended up to the record's slot. The file's own failure
    // (EMorvellant naming the file) leaves the options as they were.
    void FileBoxMeasurement(const TBoxMeasurement &measurement, const TFiling &filing) override;
    void EndUpload() override;

    // A run that the box kept itself, filed as an upload of its own: saved and named as a single
    // measurement; the upload ends on every way out.
    void FileRun(const TBoxMeasurement &run);

    // IStore
    TValid StoreValid() override;
    void StoreDone() override;

    void NewFile() override;

    // The main window is told that this measurement changed (withdrawn: by StoreDone, else by the end
    // of an upload).
    std::function<void(TMeasUpload &meas, bool withdrawn)> OnMeasChanged;

protected:
    // A name for the measurement from outside (plug-in, DDE client); empty keeps the name of the path.
    virtual void BuildName(QString &name) = 0;
    virtual void AfterSaveUpload() = 0;
    void CommitEdit() override;

    IUploadSettings &FSettings;

private:
    void BeginUpload(const TSenItem &item);
    TRow &CurrentRow();
    void SaveUpload(bool autoMode);
    bool UploadFileExists(int blockNr, const TErgebnis &ergebnis);
    void PrepareUploadName(bool autoMode);
    void WithdrawUpload();
    // The slot is new for a file: a new block when the identity does not follow the last filed one, or,
    // without OnFileExists, when the file's name is taken.
    void StartFile(const TSenItem &item);

    QString FMeasName;
    bool FInUpload = false;
    bool FIsUpload = false;
    TOnFileExists FOnExists;
    bool FOverwrite = false;
    QString FUplFileName;
    QString FWithdrawnFile;
    int FBlockNr = 0;
    TMessIndex FUpLoadId;
    TMessIndex FLastUploadId;
    bool FPreLoad = false;
    bool FMayExist = false;
    int FItem = 0;
    TSensorInfo FSensors;
};
