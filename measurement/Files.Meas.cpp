/*
 * Holds one measurement in memory, moves it between a tagged and an XML file format, and
 * recalculates its results. A file object for the current format holds the rule, while the rows
 * live beside it and are lent to it by pointer, so a format switch copies no rows. Loading runs
 * through callbacks: StartEdit sets the old rule aside and opens a change on the rows, CommitEdit
 * accepts the new content, and a load that stops in between is rolled back. Calculation, standard
 * changes and synchronisation go through Rule(), which dereferences the current rule and so needs
 * one to exist.
 */
#include "measurement/Files.Meas.h"

#include "foundation/base/DebugFlags.h"
#include "foundation/base/PathUtils.h"
#include "foundation/xml/SaxDates.h"
#include "measurement/Files.Meas.Tag.h"
#include "measurement/Files.Meas.XML.h"
#include "measurement/Files.Naming.h"
#include "measurement/Files.SyncFile.Tag.h"
#include "measurement/Measure.Options.h"
#include "measurement/Rows.h"
#include "measurement/Rule.Classes.h"

#include <QCoreApplication>
#include <QDateTime>

#include <utility>

// May be unset: Tell tests it before calling, and the message is then dropped.
TFileMessageHandler FileMessageHandler;

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("Files.Meas", text);
}

QString InvalidFormatText()
{
    // The %s stays in the text here; Tell hands the file name over beside the message instead of
    // inserting it.
    return tr("Das Dateiformat von \"%s\" ist ungültig.");
}

// A file of a measurement extension whose content is of no measurement format: its own bytes or those
// of another kind of file.
QString NoMeasFileText()
{
    return tr("Das Dateiformat von \"%s\" ist ungültig: Die Datei ist keine Messdatei.");
}

// Caps the rows that Calc evaluates and gives StampTime its highest slot index, 4.
constexpr int MaxRows = 5;

// Under these flags a newer file is read on purpose with parts left out: it opens as changed.
bool ReadingPartly()
{
    for (const TDebugFlag flag :
         {debugAlleVersionenZulässig, debugKeineEigenschaftenLaden, debugKeineGrenzwerteLaden,
          debugKeineSensordatenLaden, debugKeineErgebnisseLaden, debugKeineValidierungLaden})
        if (HasDebugFlag(flag))
            return true;
    return false;
}

} // namespace

bool TDataFile::IsDataFile() const
{
    return true;
}

void TDataFile::Synchronisierung(bool)
{}

TMeasFile::TMeasFile(TRichtlinie standard) : FRows(std::make_unique<TRows>())
{
    SwitchFormat(HasDebugFlag(debugKeinUpload_inXML) ? ftQzd : ftQzdx, standard);
}

TMeasFile::TMeasFile(const QString &fileName) : FRows(std::make_unique<TRows>())
{
    // LoadFile returns early on an unsupported format, so a file object must already be in place
    // for the GetRule call that follows.
    SwitchFormat(ftQzd, richtNil);
    LoadFile(fileName);
    // Without a rule after the load attempt, a default one is made, because Rule() dereferences
    // the pointer unchecked.
    if (!FMeasFile->GetRule()) {
        FMeasFile->NewRule(DefaultStandard());
        FMeasFile->Clear();
    }
}

// The caller gets a plain pointer through measFile; this instance keeps ownership, so the pointer
// is valid only while that file object lives.
TMeasFile::TMeasFile(const QString &fileName, TRichtlinie standard, IMeasFile *&measFile)
    : FRows(std::make_unique<TRows>()), FFileInst(std::make_unique<TDataFile>(standard))
{
    Bind(*FFileInst);
    FMeasFile = FFileInst.get();
    FMeasFile->Clear();
    FMeasFile->FileInfo().FileName = fileName;
    measFile = FMeasFile;
}

TMeasFile::~TMeasFile() = default;

std::unique_ptr<ISyncFile> TMeasFile::CreateSyncFile(const QString &fileName)
{
    QString path = fileName;
    std::unique_ptr<ISyncFile> file;
    if (ResolveMeasFileFormat(path) == ftQzd)
        file = std::make_unique<TTagSyncFile>(richtNil);
    else
        file = std::make_unique<TXmlSyncFile>(richtNil);
    file->FileInfo().FileName = path;
    return file;
}

TRule &TMeasFile::Rule() const
{
    return *FMeasFile->GetRule();
}

// Reading the flag also clears it: after one standard change that altered rows, the first call
// returns true and the second false.
bool TMeasFile::RowDataChanged()
{
    return std::exchange(FRowDataChanged, false);
}

void TMeasFile::Bind(TQzFile &file)
{
    // Both callbacks capture this instance, so a file object handed to another TMeasFile has to be
    // bound again.
    file.SetBeforLoad([this] { StartEdit(); });
    file.SetAfterLoad([this] { CommitEdit(); });
}

void TMeasFile::SwitchFormat(TFileFormat format, TRichtlinie standard)
{
    // With the format unchanged the call does nothing, and the given standard is ignored too.
    if (FFileInst && FFileInst->FileFormat() == format)
        return;
    // The standard counts only for the very first file object; later ones start with richtNil
    // because they take over the existing rule below.
    const TRichtlinie first = FFileInst ? richtNil : standard;
    std::unique_ptr<TQzFile> next;
    if (format == ftQzd)
        next = std::make_unique<TTagFile>(first, FRows.get());
    else if (format == ftQzdx)
        next = std::make_unique<TXmlFile>(first, FRows.get());
    else
        return;
    if (FFileInst) {
        // A document keeps its link to the result database, its compression and its name when the
        // next save writes the other format.
        next->SetRule(FFileInst->GetRule());
        next->FileInfo() = FFileInst->FileInfo();
        next->SetFileState(FFileInst->GetFileState());
    }
    Bind(*next);
    FFileInst = std::move(next);
    FMeasFile = FFileInst.get();
}

// Called before the content is read. The old rule is kept in FBackRule and the file's rule is
// emptied, so FInLoad marks a state that must end in CommitEdit or RestoreAfterFailedLoad.
void TMeasFile::StartEdit()
{
    FRows->Start();
    FBackRule = FMeasFile->GetRule();
    FMeasFile->SetRule(nullptr);
    FInLoad = true;
}

void TMeasFile::CommitEdit()
{
    FInLoad = false;
    FBackRule.reset();
    FRows->Commit();
    // The rows are committed first, so the new rule is given the final rows. Loading must have
    // created a rule by now.
    Rule().LoadedRows(*FRows);
}

void TMeasFile::RestoreAfterFailedLoad(const TFileInfo &info, TFileState state)
{
    // Rule and rows are put back only if StartEdit ran without CommitEdit; a load that failed
    // earlier never touched them. File info and state are restored in both cases.
    if (FInLoad) {
        FMeasFile->SetRule(FBackRule);
        FBackRule.reset();
        FRows->Rollback();
        FInLoad = false;
    }
    FMeasFile->FileInfo() = info;
    FMeasFile->SetFileState(state);
}

void TMeasFile::Tell(const QString &msg, const QString &fileName, TFileMessage::TName name,
                     TFileMessage::TKind kind) const
{
    if (FileMessageHandler)
        FileMessageHandler({msg, fileName, name, kind});
}

bool TMeasFile::CompressOption() const
{
    // Options set on this instance take precedence over the program's; with neither, compression
    // is off.
    const TMeasOptions *options = FOptions ? FOptions : ProgramMeasOptions();
    return options && options->SensFlags.contains(sfCompress);
}

void TMeasFile::LoadFile(const QString &fileName)
{
    const TFileFormat format = GetFileFormat(fileName);
    if (format != ftQzd && format != ftQzdx) {
        Tell(InvalidFormatText(), fileName, TFileMessage::nmNorm, TFileMessage::fmError);
        return;
    }
    SwitchFormat(format, richtNil);
    // Taken after the format switch, which carries both over from the previous file object, so
    // they still describe the document that was open before this load.
    const TFileInfo info = FMeasFile->FileInfo();
    const TFileState state = FMeasFile->GetFileState();
    try {
        FMeasFile->LoadFile(fileName);
    } catch (...) {
        RestoreAfterFailedLoad(info, state);
        throw;
    }
    const TLoadError error = FMeasFile->LoadError();
    // The rollback comes before the messages: for errors that count as not loaded, the previous
    // document is already back when the handler is told.
    if (!IsLoaded(error))
        RestoreAfterFailedLoad(info, state);
    else
        FMeasFile->FileInfo().Compress = FRows->Compressed();

    switch (error) {
    case leOk:
        if (Rule().Richtlinie() == richtNil) {
            Tell(tr("Die Datei \"%s\" enthält eine unbekannte Richtlinie. Sie wird deshalb schreibgeschützt "
                    "geöffnet."),
                 fileName, TFileMessage::nmShort, TFileMessage::fmWarning);
            FMeasFile->SetFileState(fsReadOnly);
        } else {
            const bool readOnly = FMeasFile->FileInfo().FileProp.Attributes & faReadOnly;
            FMeasFile->SetFileState(readOnly ? fsReadOnly : fsOk);
        }
        break;
    case leToOld:
        Tell(tr("Die Dateiversion von \"%s\" ist veraltet und wird nicht mehr unterstützt."), fileName,
             TFileMessage::nmShort, TFileMessage::fmError);
        break;
    case leToNew:
        Tell(
            tr("Bei der Datei \"%s\" handelt es sich um eine zu neue Version und kann deshalb nicht geöffnet "
               "werden."),
            fileName, TFileMessage::nmShort, TFileMessage::fmError);
        break;
    case leNewer:
    case leNewer2:
        if (ReadingPartly()) {
            FMeasFile->SetFileState(fsChanged);
        } else {
            Tell(tr("Bei der Datei \"%s\" handelt es sich um eine neuere Version und wird deshalb "
                    "schreibgeschützt "
                    "geöffnet. Beim Speichern wäre sonst mit Datenverlusten zu rechnen."),
                 fileName, TFileMessage::nmShort, TFileMessage::fmWarning);
            FMeasFile->SetFileState(fsReadOnly);
        }
        break;
    case leCheck:
        Tell(tr("Die Datei \"%s\" ist defekt"), fileName, TFileMessage::nmNorm, TFileMessage::fmError);
        break;
    case leFormat:
        Tell(NoMeasFileText(), fileName, TFileMessage::nmNorm, TFileMessage::fmError);
        break;
    case leEmpty:
        Tell(tr("Die Datei \"%s\" ist leer."), fileName, TFileMessage::nmNorm, TFileMessage::fmError);
        break;
    // No message is given here for a load that ended in an exception.
    case leExcept:
        break;
    }
}

void TMeasFile::SaveFile(const QString &fileName)
{
    const TFileFormat format = GetFileFormat(fileName);
    // A format other than the two known ones leaves the current file object in place, which is why
    // the test below asks the object and not the variable.
    SwitchFormat(format, richtNil);
    // The XML file writes each channel as a number list or as codec bytes by the program's switch, the
    // form following each channel as it is written; the tagged file keeps the form the file has (as
    // loaded, or as chosen for it).
    if (FFileInst->FileFormat() == ftQzdx)
        FMeasFile->FileInfo().Compress = CompressOption();
    else
        FRows->SetCompression(FMeasFile->FileInfo().Compress);
    FMeasFile->SaveFile(fileName);
}

void TMeasFile::NewFile()
{
    SwitchFormat(ftQzd, DefaultStandard());
    // If the tagged format was already active, the switch did nothing and the existing rule is
    // kept; a default is made only where none exists.
    if (!FMeasFile->GetRule())
        FMeasFile->NewRule(DefaultStandard());
    Rule().Prop.Bas.Zeitpunkt = DateTimeToDays(QDateTime::currentDateTime());
    FMeasFile->Clear();
    FRows->Clear();
}

void TMeasFile::Calc()
{
    TRule &rule = Rule();
    // Old results are discarded first, so values from rows that no longer count cannot linger.
    rule.Res = DefaultResults(rule.Richtlinie());
    for (int n = 0; n < std::min(FRows->Count(), MaxRows); ++n) {
        const TRow &row = (*FRows)[n];
        // A skipped row does not shift the numbering: if the second of three rows has no known
        // type, the others are still calculated as 1 and 3.
        if (TRowType::Exists(&row.F()))
            rule.CalcResult(row, n + 1);
    }
    // The average follows the per-row results it summarises, and validation comes last, when all
    // results are present.
    rule.CalcAverage();
    rule.Validate();
}

bool TMeasFile::ChangeStandard(TRichtlinie standard)
{
    if (Rule().Richtlinie() == standard)
        return false;
    // The rule is converted first because UpdateRowPhysic reads the new standard from it.
    FMeasFile->ConvertRule(standard);
    UpdateRowPhysic();
    return true;
}

void TMeasFile::UpdateRowPhysic()
{
    FRowDataChanged = FRows->ChangePhysic(Rule().Richtlinie());
}

bool TMeasFile::Synchronisierung(const TRule &rule, const TSyncInfo &syncInfo)
{
    // Stricter than opening: a newer file that LoadFile accepted with leNewer is refused here and
    // not written back.
    if (FMeasFile->LoadError() != leOk)
        return false;
    FMeasFile->FileInfo().SyncInfo = syncInfo;
    // The standard is settled before the properties are copied, so the conversion cannot alter the
    // incoming ones, and before Calc, which picks its default results by standard.
    ChangeStandard(rule.Richtlinie());
    Rule().Prop = rule.Prop;
    Calc();
    SaveFile(FMeasFile->WorkFileName());
    return true;
}

void TMeasFile::StampTime()
{
    TRule &rule = Rule();
    rule.Prop.Bas.Zeitpunkt = DateTimeToDays(QDateTime::currentDateTime());
    // Searches from the last slot down and takes the first one that is present with a convertible
    // time. If slots 0 to 2 are present but slot 2 has no usable time, slot 1 supplies it; if none
    // does, the current time set above stays.
    for (int k = MaxRows - 1; k >= 0; --k) {
        const TSenItem &slot = rule.Sen[k];
        QDateTime time;
        if (slot.Info.Present && ZeitToDateTime(slot.Ergebnis.Zeitpunkt, time)) {
            rule.Prop.Bas.Zeitpunkt = DateTimeToDays(time);
            return;
        }
    }
}

void TMeasFile::Change()
{
    // Other states are left alone, so a read-only document does not become changed.
    if (FMeasFile->GetFileState() == fsChanged || FMeasFile->GetFileState() == fsOk)
        FMeasFile->SetFileState(fsChanged);
}

void TMeasFile::Ignore()
{
    if (FMeasFile->GetFileState() == fsChanged)
        FMeasFile->SetFileState(fsOk);
}

void TMeasFile::AssignTo(TMeasFile &target)
{
    // Replacing the target's file object first destroys the old one while the rows it points to
    // still exist. The moved rows keep their address, so the moved file object's pointer to them
    // stays valid.
    target.FFileInst = std::move(FFileInst);
    target.FRows = std::move(FRows);
    // The source is left without file, rows or rule, so its methods that use them must not be
    // called afterwards.
    target.FMeasFile = std::exchange(FMeasFile, nullptr);
    target.Bind(*target.FFileInst);
}
