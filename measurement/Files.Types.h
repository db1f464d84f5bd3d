#pragma once

#include "foundation/base/ClassesX.IntObject.h"
#include "foundation/base/Global.h"
#include "foundation/startup/Files.Format.h"

#include <QString>

#include <functional>
#include <memory>

class TRule;
using PRule = std::shared_ptr<TRule>;

// The interfaces through which the measurement document, the test series and the result database
// handle a measurement file of any format, and TQzFile, the base of every format. Main thread only.

MORV_ENUM(TFileState, fsEmpty, fsVirtual, fsReadOnly, fsChanged, fsOk);

// The outcome of the last load: without remark; version older than the oldest read; newer than the
// newest read; a known chunk larger than the record read (newer file); chunks skipped unread (newer
// file); checksum mismatch; not a file of the expected kind; the reader raised; the file holds no byte.
MORV_ENUM(TLoadError, leOk, leToOld, leToNew, leNewer, leNewer2, leCheck, leFormat, leExcept, leEmpty);

// Whether a load with this outcome read the measurement at all (too old, too new, foreign and empty
// files leave the file's content alone).
bool IsLoaded(TLoadError error);

using TLoadEvent = std::function<void()>;

// A file with its rule. Interfaces carry no ownership: the owner frees the object, holders only
// borrow it.
class IFile
{
public:
    virtual ~IFile() = default;
    // The current file name (FileInfo().FileName).
    virtual QString WorkFileName() const = 0;
    // Creates the folder of fileName with all missing parents; EMorvellant when it cannot.
    virtual void ForceFileDir(const QString &fileName) = 0;
    virtual void SaveFile(const QString &fileName) = 0;
    virtual void LoadFile(const QString &fileName) = 0;
    virtual void SaveWorkFile() = 0;
    virtual void LoadWorkFile() = 0;
    // The file releases its hold on the old rule and shares the new one.
    virtual void SetRule(const PRule &rule) = 0;
    virtual const PRule &GetRule() const = 0;
    // Replaces the rule by one of another standard that takes over the old rule's data.
    virtual void ConvertRule(TRichtlinie standard) = 0;
    // When there is no rule or its standard differs: a new rule of the standard with its defaults.
    virtual void NewRule(TRichtlinie standard) = 0;
    virtual bool IsDataFile() const = 0;
    virtual void SetBeforLoad(TLoadEvent event) = 0;
    virtual void SetAfterLoad(TLoadEvent event) = 0;
    virtual void SetFileState(TFileState state) = 0;
    virtual TFileState GetFileState() const = 0;
};

class IInfoFile : public virtual IFile
{
public:
    // Callers change the record in place.
    virtual TFileInfo &FileInfo() = 0;
    virtual TLoadError LoadError() const = 0;
    // The data-set key is taken only with smDataBase; other modes keep the stored key.
    virtual void SetSyncInfo(TSyncMode mode, std::int32_t id) = 0;
    // Frees the object; only for its sole owner.
    virtual void Release() = 0;
};

class IMeasFile : public virtual IInfoFile
{
public:
    // Empty file information written by this program, state fsEmpty, load error leOk.
    virtual void Clear() = 0;
};

class ISyncFile : public virtual IMeasFile
{
public:
    // Writes the synchronisation information (and, unless noProps, the properties) of the loaded
    // file back into the file on disk, keeping the rest of the file as it is.
    virtual void Synchronisierung(bool noProps) = 0;
};

// The base of the measurement file formats: owns a hold on the file's rule, keeps the file
// information, state and load error, and frames every load and save with the steps that do not
// depend on the format. Every failure of a save or load reaches the caller as EMorvellant naming the
// file, the cause attached as its inner exception.
class TQzFile : public TNoRefCountIntObject, public virtual IMeasFile
{
public:
    // With a standard below richtNil the file starts with a rule of it and its defaults; with
    // richtNil without a rule.
    explicit TQzFile(TRichtlinie standard);
    ~TQzFile() override;

    QString WorkFileName() const override;
    void ForceFileDir(const QString &fileName) override;
    void SaveFile(const QString &fileName) override;
    // Too old, too new or foreign files (see IsLoaded) end without the after-load steps; so does a
    // file that gave no rule, which counts as leFormat.
    void LoadFile(const QString &fileName) override;
    void SaveWorkFile() override;
    void LoadWorkFile() override;
    void SetRule(const PRule &rule) override;
    const PRule &GetRule() const override { return FRule; }
    void ConvertRule(TRichtlinie standard) override;
    void NewRule(TRichtlinie standard) override;
    bool IsDataFile() const override;
    void SetBeforLoad(TLoadEvent event) override;
    void SetAfterLoad(TLoadEvent event) override;
    void SetFileState(TFileState state) override;
    TFileState GetFileState() const override;
    TFileInfo &FileInfo() override;
    const TFileInfo &FileInfo() const { return FFileInfo; }
    TLoadError LoadError() const override;
    void SetSyncInfo(TSyncMode mode, std::int32_t id) override;
    void Release() override;
    void Clear() override;

    TRule *Rule() const { return FRule.get(); }
    // A stored standard ordinal outside 0..34 counts as richtNil; then NewRule.
    void NewRuleChecked(std::int32_t value);
    virtual TFileFormat FileFormat() const = 0;

protected:
    // Runs step, a write of fileName; errors other than EMorvellant become "Die Datei ... konnte nicht
    // gespeichert werden." with the cause attached.
    static void GuardSave(const QString &fileName, const std::function<void()> &step);
    // Each format writes and reads the file here.
    virtual void WriteFormat(const QString &fileName);
    virtual void ReadFormat(const QString &fileName);
    virtual void BeforeSave();
    // The before-load event.
    virtual void BeforeLoad();
    // The rule's AfterLoad, then the after-load event.
    virtual void AfterLoad();

    TFileState FFileState = fsEmpty;
    PRule FRule;
    TFileInfo FFileInfo;
    TLoadError FLoadError = leOk;
    TLoadEvent FBeforLoad;
    TLoadEvent FAfterLoad;
};
