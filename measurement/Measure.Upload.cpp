/*
 * Files measurements read out of a box into the document's slots, rows and files.
 * FileBoxMeasurement runs the path: BeginUpload picks the slot and, for the first one, has
 * StartFile prepare a new rule; then the rows are set, the result calculated and the file saved.
 * Reset must run first: it takes the block number and the last stored identification from the
 * settings, and a save writes them back. FInUpload lasts until EndUpload, while FIsUpload stays so
 * that StoreDone can still withdraw the last measurement.
 */
#include "measurement/Measure.Upload.h"

#include "foundation/base/Exceptions.h"
#include "foundation/base/PathUtils.h"
#include "foundation/xml/SaxDates.h"
#include "measurement/Files.Naming.h"
#include "measurement/Measure.BoxRows.h"
#include "measurement/Measure.Options.h"
#include "measurement/Rows.h"
#include "measurement/Rule.Classes.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QScopeGuard>

namespace {
constexpr int SlotCount = 5;

TRichtlinie StandardOrdinal(std::uint8_t ordinal)
{
    return ordinal < richtNil ? static_cast<TRichtlinie>(ordinal) : richtNil;
}
} // namespace

TMeasUpload::TMeasUpload(TRichtlinie standard, IUploadSettings &settings)
    : TMeasureFile(standard), FSettings(settings)
{}

void TMeasUpload::Reset()
{
    FOverwrite = false;
    FBlockNr = FSettings.UpLoadNr();
    FUpLoadId = FSettings.UpLoadId();
}

void TMeasUpload::BeginUpload(const TSenItem &item)
{
    TRule &rule = Rule();
    const TSenItem &first = rule.Sen[0];
    const TErgebnis &ergebnis = item.Ergebnis;
    // A measurement joins the current file only if block and Ident match, the first slot is not
    // aMulti, and Messung is neither 0 nor below SensorCount. With SensorCount 2, Messung 3 goes
    // to slot 3, while Messung 1 begins a new file.
    int slot = SensorCount(rule.Sen);
    if (!first.Info.Present || first.Ergebnis.Auto == aMulti || first.Info.BlockNr != FBlockNr ||
        first.Ergebnis.ID.Ident != ergebnis.ID.Ident || ergebnis.ID.Messung == 0 ||
        ergebnis.ID.Messung < slot)
        slot = 1;
    else
        ++slot;
    // Thrown before any state changes, so the measurement held so far stays intact.
    if (slot > SlotCount)
        throw ERangeError();

    FInUpload = true;
    FIsUpload = true;
    FItem = slot;
    if (FItem == 1)
        StartFile(item);
    else
        FMayExist = FItem == FUpLoadId.Messung + 1;

    // Fetched again, since StartFile may have replaced the rule that the first reference named.
    TRule &current = Rule();
    TSenItem &target = current.Sen[std::size_t(FItem - 1)];
    target = item;
    target.Info.Present = true;
    target.Info.BlockNr = FBlockNr;
    target.Info.UploadTime = DateTimeToDays(QDateTime::currentDateTime());
    target.Info.Instance = static_cast<std::uint8_t>(InstanceNumber.load());
    // Kept for WithdrawUpload, before SaveUpload moves FUpLoadId on.
    FLastUploadId = FUpLoadId;
}

void TMeasUpload::StartFile(const TSenItem &item)
{
    const TErgebnis &ergebnis = item.Ergebnis;
    FMayExist = false;
    const bool multi = ergebnis.Auto == aMulti;
    // After a stored Ident 12, a single measurement 12 counts as repeated and 13 does not; an
    // aMulti one may share Ident 12 and is repeated only from 11 down.
    const bool repeated = multi ? ergebnis.ID.Ident < FUpLoadId.Ident : ergebnis.ID.Ident <= FUpLoadId.Ident;
    if (repeated && (!FPreLoad || UploadFileExists(FBlockNr, ergebnis))) {
        ++FBlockNr;
        FUpLoadId = TMessIndex{0, 0};
    }
    // With nobody to ask (the measuring window files a run as it ends), a name taken by a measurement
    // from before (one of another series, filed while the options held other numbers) is never
    // replaced: the run begins the next block whose name is free.
    while (!FOnExists && UploadFileExists(FBlockNr, ergebnis)) {
        ++FBlockNr;
        FUpLoadId = TMessIndex{0, 0};
    }

    TRichtlinie standard = StandardOrdinal(ergebnis.Messtyp.Richtlinie);
    if (FSettings.MeasOptions().SensFlags.contains(sfChangeRule) && standard < richtNil)
        standard = FSettings.CurrentStandard();
    MeasFile().NewRule(standard);
    TRule &rule = Rule();
    rule.LoadDefault();
    rule.SetMeasKind(ergebnis.Messtyp.Messart);
    MeasFile().Clear();
    rule.PropX.SensorName = FSensors.Name(ergebnis.Sensor);
    Rows().Clear();
    MeasFile().SetFileState(fsEmpty);
}

bool TMeasUpload::UploadFileExists(int blockNr, const TErgebnis &ergebnis)
{
    // Without automatic files no name counts as taken, which also ends the search for a free block
    // at once.
    if (FSettings.NoAutoFiles())
        return false;
    return QFile::exists(MeasFilePath(blockNr, ergebnis, QString(), FSettings.MeasOptions()));
}

TRow &TMeasUpload::CurrentRow()
{
    if (FItem < 1)
        throw EMorvellant(QCoreApplication::translate("Measure.Upload", "Es wird keine Messung übertragen."));
    while (Rows().Count() < FItem)
        Rows().Add();
    return Rows()[FItem - 1];
}

void TMeasUpload::FileBoxMeasurement(const TBoxMeasurement &measurement, const TFiling &filing)
{
    // Set first, because StartFile reads it within BeginUpload; the standard for the rows is asked
    // for afterwards, when the rule may be new.
    FPreLoad = filing.PreLoad;
    BeginUpload(measurement.Item);
    SetBoxRows(CurrentRow(), Rule().Richtlinie(), measurement);
    StampTime();
    Calc();
    if (filing.Save)
        SaveUpload(filing.Auto);
}

void TMeasUpload::FileRun(const TBoxMeasurement &run)
{
    Reset();
    // EndUpload runs even if filing throws; it does nothing when BeginUpload failed before it set
    // FInUpload.
    const auto end = qScopeGuard([this] { EndUpload(); });
    FileBoxMeasurement(run, {.Save = true, .Auto = true});
}

void TMeasUpload::PrepareUploadName(bool autoMode)
{
    const TSenItem &first = Rule().Sen[0];
    FUplFileName = MeasFilePath(first.Info.BlockNr, first.Ergebnis, QString(), FSettings.MeasOptions());
    FMeasName = ExtractBareFileName(FUplFileName);
    if (!autoMode)
        return;
    if (FSettings.NoAutoFiles())
        MeasFile().SetFileState(fsVirtual);
    QString name;
    BuildName(name);
    if (name.isEmpty())
        return;
    FMeasName = name;
    // Without sfMoveFile the given name only changes FMeasName, and the file keeps the path built
    // from block and record.
    if (FSettings.MeasOptions().SensFlags.contains(sfMoveFile)) {
        const QString named = NamedMeasFilePath(name, FUplFileName);
        if (!named.isEmpty())
            FUplFileName = named;
        FOverwrite = true;
    }
}

void TMeasUpload::SaveUpload(bool autoMode)
{
    PrepareUploadName(autoMode);
    const bool isVirtual = MeasFile().GetFileState() == fsVirtual;
    // The question is put only for a file that this upload neither extends nor may overwrite. A
    // refusal leaves before the numbers are stored and before AfterSaveUpload, so nothing is
    // exported.
    if (!FMayExist && !FOverwrite && !isVirtual && QFile::exists(FUplFileName) && FOnExists &&
        !FOnExists(FUplFileName, FOverwrite))
        return;
    MeasFile().FileInfo().SyncInfo = TSyncInfo{0, smNone};
    if (!isVirtual) {
        TFileInfo &info = MeasFile().FileInfo();
        info.Compress = FSettings.MeasOptions().SensFlags.contains(sfCompress);
        SaveFile(FUplFileName);
        // Before saving, Compress is the wish; afterwards it is what the rows really are.
        MeasFile().FileInfo().Compress = Rows().Compressed();
    }
    // Ident 7 with SensorCount 2 gives {7, 2}; a third slot then equals 2 + 1, and BeginUpload
    // sets FMayExist.
    FUpLoadId =
        TMessIndex{Rule().Sen[0].Ergebnis.ID.Ident, static_cast<std::uint8_t>(SensorCount(Rule().Sen))};
    FSettings.SetUpLoadNr(FBlockNr);
    FSettings.SetUpLoadId(FUpLoadId);
    AfterSaveUpload();
}

void TMeasUpload::EndUpload()
{
    if (!FInUpload)
        return;
    FInUpload = false;
    if (OnMeasChanged)
        OnMeasChanged(*this, false);
}

TValid TMeasUpload::StoreValid()
{
    return Rule().Valid;
}

void TMeasUpload::StoreDone()
{
    if (!FIsUpload)
        return;
    FIsUpload = false;
    WithdrawUpload();
    if (OnMeasChanged)
        OnMeasChanged(*this, true);
}

void TMeasUpload::WithdrawUpload()
{
    TRule &rule = Rule();
    FWithdrawnFile = MeasFile().WorkFileName();
    // A slot added to an already stored file goes alone: the others are evaluated anew and the
    // file is rewritten.
    if (FMayExist && rule.Sen[std::size_t(FItem - 1)].Ergebnis.Auto == aNone) {
        rule.Sen[std::size_t(FItem - 1)].Info.Present = false;
        if (Rows().Count() >= FItem)
            Rows().Delete(FItem - 1);
        Calc();
        if (MeasFile().GetFileState() == fsOk)
            SaveFile(FUplFileName);
    } else {
        // Only a file this upload wrote goes: with the measurement kept in memory, or the overwrite
        // refused, a file of that name belongs to another measurement.
        const bool written = MeasFile().GetFileState() == fsOk && MeasFile().WorkFileName() == FUplFileName;
        for (TSenItem &slot : rule.Sen)
            slot.Info.Present = false;
        Rows().Clear();
        rule.Res = DefaultResults(rule.Richtlinie());
        // The rating and its reason went with the results: the window shows no rating of a
        // measurement it no longer holds.
        rule.Valid = fUndef;
        rule.SetFehlermeldung(QString());
        // Nor does it name a file: the measurement is a new, empty one.
        MeasFile().Clear();
        // Decided above, before Clear dropped the file's name and state.
        if (written)
            QFile::remove(FUplFileName);
    }
    // Back to the number from before this measurement, so that the same Ident is not taken as
    // repeated next time.
    FSettings.SetUpLoadId(FLastUploadId);
}

void TMeasUpload::NewFile()
{
    TMeasureFile::NewFile();
    // The document now holds something else, so a later StoreDone must not withdraw it.
    FInUpload = false;
    FIsUpload = false;
}

void TMeasUpload::CommitEdit()
{
    TMeasureFile::CommitEdit();
    FInUpload = false;
    FIsUpload = false;
    FMeasName = ExtractBareFileName(MeasFile().WorkFileName());
}
