#pragma once

#include "measurement/Files.Types.h"

#include <QString>

#include <functional>
#include <memory>

struct TMeasOptions;
class TRows;

// The measurement document: the one object through which windows, uploads, test series and the
// result database open, evaluate, change and save a measurement, whatever format holds it. Main
// thread only.

// A message about a file the document opened. Msg holds "%s" where the file name goes, given in
// short form (without folder and extension) or normal form (without folder). The program shows it as
// a file message of its dialog facade (TMessageDialog::FileError with mfShort or mfNorm and
// mtWarning or mtError); without a handler nothing is shown.
struct TFileMessage
{
    enum TName
    {
        nmShort,
        nmNorm
    };
    enum TKind
    {
        fmWarning,
        fmError
    };
    QString Msg;
    QString FileName;
    TName Name = nmNorm;
    TKind Kind = fmError;
};
using TFileMessageHandler = std::function<void(const TFileMessage &)>;
extern TFileMessageHandler FileMessageHandler;

// The format-less file of a test-series measurement: it reads and writes nothing.
class TDataFile : public TQzFile, public ISyncFile
{
public:
    using TQzFile::TQzFile;
    bool IsDataFile() const override;
    TFileFormat FileFormat() const override { return ftNone; }
    void Synchronisierung(bool noProps) override;
};

class TMeasFile : public TNoRefCountIntObject
{
public:
    // A new document of the standard in the XML format, or the tagged one under
    // debugKeinUpload_inXML. The format written follows the extension at every save.
    explicit TMeasFile(TRichtlinie standard);
    // A document loaded from the file (see LoadFile); it has a rule even when the load failed.
    explicit TMeasFile(const QString &fileName);
    // A document over a new, cleared TDataFile of the standard with fileName as its work file name;
    // measFile receives the file's interface.
    TMeasFile(const QString &fileName, TRichtlinie standard, IMeasFile *&measFile);
    ~TMeasFile() override;

    // The synchronisation form of a file, its format resolved by extension (a missing file falls back
    // to the one with the other measurement extension); the caller owns it.
    static std::unique_ptr<ISyncFile> CreateSyncFile(const QString &fileName);

    // The format follows the extension. A ".qzdx" file stores its rows compressed when the options'
    // switch sfCompress is on (FileInfo().Compress takes it); a ".qzd" file as FileInfo().Compress
    // says, which a load sets from the rows read and the properties dialog from its check box. Either
    // way a row is compressed only where the codec holds its samples exactly (measurement/README.md).
    void SaveFile(const QString &fileName);
    // Unknown extensions, too old, too new and foreign files are told through FileMessageHandler and
    // leave the document as it was; so does a reader's error, which then propagates. Damaged and newer
    // files load with a message, newer ones and those of an unknown standard read-only.
    void LoadFile(const QString &fileName);
    // A tagged document that keeps the rule's data with the measurement time now and no rows.
    virtual void NewFile();
    // Evaluates every row (at most five) with force values, then the summary and the rating.
    void Calc();
    // Brings a loaded file in line with a test-series entry: synchronisation information, standard
    // and properties of rule, evaluation, saving under the work file name as SaveFile does. False
    // (nothing done) after a load with a remark.
    bool Synchronisierung(const TRule &rule, const TSyncInfo &syncInfo);
    // fsChanged from fsOk or fsChanged; Ignore takes it back to fsOk.
    void Change();
    void Ignore();
    // target takes over the format object and the rows; this document must not be used afterwards.
    void AssignTo(TMeasFile &target);

    // The program options whose switch sfCompress ".qzdx" saves follow: those of the running
    // program (ProgramMeasOptions) unless the owner gives others. Without any, rows go uncompressed.
    void SetOptions(const TMeasOptions *options) { FOptions = options; }

    IMeasFile &MeasFile() const { return *FMeasFile; }
    TRows &Rows() const { return *FRows; }
    TRule &Rule() const;
    // Whether the force channels were converted to another unit since this was last asked.
    bool RowDataChanged();

    // Nothing when the format object already has the format; ftQzd and ftQzdx replace it by a new one
    // that takes over rule, file information and state (a document without one starts with a rule of
    // standard); any other format keeps it.
    void SwitchFormat(TFileFormat format, TRichtlinie standard);
    // Converts the rule to another standard and the rows to its force unit; false when it is the same.
    bool ChangeStandard(TRichtlinie standard);
    void UpdateRowPhysic();
    // The measurement time: the box time of the last present slot that has a valid one, else now.
    void StampTime();

protected:
    // Before every load the rule and rows are set aside; after it they are dropped.
    virtual void StartEdit();
    virtual void CommitEdit();

private:
    void Bind(TQzFile &file);
    // Gives back what StartEdit set aside, the file information and the state before the load.
    void RestoreAfterFailedLoad(const TFileInfo &info, TFileState state);
    void Tell(const QString &msg, const QString &fileName, TFileMessage::TName name,
              TFileMessage::TKind kind) const;
    bool CompressOption() const;

    IMeasFile *FMeasFile = nullptr;
    std::unique_ptr<TRows> FRows;
    PRule FBackRule;
    bool FInLoad = false;
    bool FRowDataChanged = false;
    std::unique_ptr<TQzFile> FFileInst;
    const TMeasOptions *FOptions = nullptr;
};
