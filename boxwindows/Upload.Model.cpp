/*
 * Reads measurements from the box in a background task and hands each one to the measurement
 * object on the main thread. UpdateSensorInfo prepares the list of slots once the main box is
 * online; Start queues UploadTask, which calls LoadMessung as long as HasMore says so. The derived
 * models differ in which slots they visit and when a group is complete, through Prepare, HasMore,
 * NextMeasurement and SaveNow. They share FMeasures, FNextIndex and the slot map FBelegung, where
 * an Ident of 0 marks an empty slot.
 */
#include "boxwindows/Upload.Model.h"

#include "app/options/Unit_Options.h"
#include "box/drivers/Sensor.API.h"
#include "box/protocol/Compression.h"
#include "box/protocol/Sensor.Logger.h"
#include "box/protocol/Sensor.Slots.h"
#include "box/service/Sensor.Service.h"
#include "box/service/Sensor.Sync.h"
#include "foundation/base/DebugFlags.h"
#include "foundation/base/Exceptions.h"
#include "measurement/Measure.BoxRows.h"
#include "measurement/Measure.Upload.h"
#include "uicore/dialogs/Dialogs.Dialogs.h"

#include <QCoreApplication>
#include <QThread>

#include <utility>

namespace {
QString Tr(const char *text)
{
    return QCoreApplication::translate("Upload.Model", text);
}
} // namespace

// ---- TUploadModel ------------------------------------------------------------------------------------

TUploadModel::TUploadModel(ISensorForm &form, std::shared_ptr<TMeasUpload> saveMeas, TOptions &options)
    : TSensorModel(form), FSaveMeas(std::move(saveMeas)), FOptions(options)
{}

QString TUploadModel::GetModelName() const
{
    return QStringLiteral("Upload");
}

QString TUploadModel::UpldName() const
{
    return QStringLiteral("%1.%2").arg(FErgebnis.ID.Ident).arg(FErgebnis.ID.Messung);
}

void TUploadModel::UpdateSensorInfo(ISensor &sender, bool online)
{
    TSensorModel::UpdateSensorInfo(sender, online);
    // Nothing is prepared during a run, since Prepare would reset the counters and the next index
    // that the task is using.
    if (!online || sender.GetNum() != snMain || FRun)
        return;
    // A box that keeps no measurements (the simulated one) is told once: the window stays, with nothing
    // to start, and closes as any other. A failing login would be repeated at every cycle.
    if (!sender.Capabilities().Has(featureUpload)) {
        if (!std::exchange(FNoUploadTold, true))
            QueueWithForm([](ISensorForm &) {
                TMessageDialog::Warning(Tr("Diese Box speichert keine Messungen, es gibt nichts zu laden."));
            });
        return;
    }
    auto upload = Server().Login<IUpload>(*this, snMain, ltConfig);
    Prepare(*upload);
    // Set only after Prepare has succeeded; if the login or Prepare throws, this step is not
    // reached.
    FReady = true;
}

void TUploadModel::LoadMap(IUpload &upload)
{
    const TSlotMap map = upload.Map();
    FBelegung = map.Belegung;
    // The count reported by the box is cut to the size of the table, so the loops over FBelegAnz
    // stay inside it.
    FBelegAnz = std::min<int>(map.Count, int(TBelegung::Count));
    FVolume = 0;
    FMeasures = 0;
    FLevel = 0;
    FCount = 0;
    FPackCount = 0;
    // Has to run before the loop below and SetNextIndex, which both judge the slots by their
    // Ident.
    CorrectSlots(FBelegung, FBelegAnz, [](const QString &line) { TLogger::Message(line); });
    for (int i = 0; i < FBelegAnz; ++i)
        if (FBelegung.Items[std::size_t(i)].ID.Ident != 0) {
            FVolume += FBelegung.Items[std::size_t(i)].Vol;
            ++FMeasures;
        }
    SetNextIndex(0);
}

// Moves on from the given slot to the next occupied one. With the Idents 7, 0, 8 a value of 1
// leads to slot 2; when none follows, FNextIndex ends at FBelegAnz, which tells HasMore that the
// map is done.
void TUploadModel::SetNextIndex(int value)
{
    FNextIndex = value;
    while (FNextIndex < FBelegAnz && FBelegung.Items[std::size_t(FNextIndex)].ID.Ident == 0)
        ++FNextIndex;
}

void TUploadModel::NextMeasurement()
{
    --FMeasures;
}

void TUploadModel::AfterSave(IUpload &upload)
{
    if (!FOptions.SensFlags.contains(sfAutoDelete))
        return;
    // A numbered measurement that is not aMulti is deleted by its Ident, others by their slot,
    // which is passed as a byte.
    if (FErgebnis.ID.Messung > 0 && FErgebnis.Auto != aMulti)
        upload.Delete(loeReihe, FErgebnis.ID.Ident);
    else
        upload.Delete(loeMessung, uint8_t(FIndex));
}

void TUploadModel::Start()
{
    // Set before the task is queued, so that the window and UpdateSensorInfo see the run at once.
    FRun = true;
    FSaveMeas->Reset();
    FLevel = 0;
    AddTask([this] { UploadTask(); });
}

void TUploadModel::UploadTask()
{
    QThread *thread = QThread::currentThread();
    // The thread belongs to a pool and will serve other tasks, so its name is put back on every
    // way out.
    const QString poolName = thread->objectName();
    thread->setObjectName(QStringLiteral("Upload"));
    const auto restoreName = [thread, poolName] { thread->setObjectName(poolName); };
    bool begun = false;
    // The measurement object ends the upload on every way out, on the main thread, with or without
    // the window.
    const auto endUpload = [this, &begun] {
        if (begun)
            RunOnMain([this] { FSaveMeas->EndUpload(); });
    };
    try {
        // The login lives inside the try block and is thus released before endUpload runs, on
        // success as well as after an exception.
        auto upload = Server().Login<IUpload>(*this, snMain, ltNormal);
        while (!FCancelTasks && HasMore())
            LoadMessung(*upload, begun);
    } catch (...) {
        endUpload();
        restoreName();
        throw;
    }
    endUpload();
    restoreName();
    if (!FCancelTasks)
        WithForm([](ISensorForm &form) { form.Shutdown(); });
}

// Loads one slot and files it. Returns false when nothing was filed, because the slot is empty or
// the upload was cancelled.
bool TUploadModel::LoadMessung(IUpload &upload, bool &begun)
{
    const ISensor &box = Server().Sensor(snMain);
    TSenItem item;
    item.Info.Present = true;
    FIndex = FNextIndex;
    item.Info.BoxError = box.GetMode() == smError ? 255 : 0;
    FCount = 0;
    FErgebnis = upload.MeasResult(FIndex);
    if (FErgebnis.ID.Ident == 0) {
        // Steps past the empty slot; otherwise the loop in UploadTask would ask for the same one
        // again.
        NextMeasurement();
        return false;
    }
    if (FIndex < FBelegAnz)
        FErgebnis.ID.Ident = FBelegung.Items[std::size_t(FIndex)].ID.Ident;
    ProgressBegin(FErgebnis.Vol);
    const TBoxCapabilities capabilities = box.Capabilities();
    // Curves come separately if the box can compress and the debug flag does not demand the old
    // telegram, or if it has featureDiskret in any case.
    FDiscrete = (capabilities.Has(featureCompress) && !HasDebugFlag(debugAltesVerlaufTelegramm_OTR2)) ||
                capabilities.Has(featureDiskret);
    item.Resultat = upload.MeasValue(FIndex);
    item.Info.Version = box.GetVersion();
    item.Ergebnis = FErgebnis;
    // Checked before the curves are requested, at a point where nothing of this measurement is
    // filed or deleted yet.
    if (FCancelTasks)
        return false;

    TBoxMeasurement measurement;
    measurement.Item = std::move(item);
    measurement.Force.Rate = box.GetParam().Rate2Val(FErgebnis.Rate);
    measurement.Force.Samples = LoadComponent(upload, wfKraft, FErgebnis.Vol);
    if (const int skew = FErgebnis.Interleave; skew != 0) {
        // A box that sends its curves discretely sends the travel as a curve of its own, one sample
        // for skew force samples; an older one interleaves it with the force.
        measurement.TravelForm = FDiscrete ? btrApart : btrInterleaved;
        // Rounded up, so that a started group of force samples still has its travel sample: 1000
        // force samples with a skew of 3 give 1002 / 3 = 334.
        if (FDiscrete)
            measurement.Travel = LoadComponent(upload, wfWeg, (FErgebnis.Vol + skew - 1) / skew);
        measurement.Increment = box.GetParam().Incr2Val(FErgebnis.Incr);
        measurement.TravelOffset = FWegOffset;
    }
    Done();
    ProgressEnd();
    TFiling filing;
    filing.PreLoad = PreLoad();
    filing.Auto = FAuto;
    // Must precede SaveNow, which looks at the measurement that follows or at the number still
    // left.
    NextMeasurement();
    filing.Save = SaveNow();
    // Set before the filing call, so that EndUpload also runs if filing fails halfway.
    begun = true;
    // The lambda refers to local variables, so the call must be finished before this method
    // returns.
    RunOnMain([this, &measurement, &filing] { FSaveMeas->FileBoxMeasurement(measurement, filing); });
    // Deleting in the box comes after the handover for filing, never before it.
    AfterSave(upload);
    return true;
}

// Fetches one curve and decodes it. FPackCount holds the progress of the running transfer, FCount
// the finished samples of this measurement and FLevel those of the whole upload.
TSamples TUploadModel::LoadComponent(IUpload &upload, TWaveForm comp, int count)
{
    FPackCount = 0;
    const bool compressed = FOptions.SensFlags.contains(sfCompress) && Capabilities().Has(featureCompr_Ok);
    // Holds unless the reply names another codec through the callback below.
    int codec = cdNone;
    QByteArray bytes;
    {
        // This further login covers the transfer alone and ends with the block, before the
        // decoding.
        const TSensorLogin nested = Server().Login(*this, snMain, ltUpload);
        bytes = upload.Waveform(
            FIndex, comp, compressed, !FDiscrete, [&codec](uint8_t value) { codec = value; },
            [this, count](int, int position) {
                // The samples arrive coded; until they are decoded the progress counts two bytes a sample.
                FPackCount = std::min(position / 2, count);
                Progress(FCount + FPackCount);
                UpdateEstimate();
            });
    }
    // Decoded as far as the reply goes, and never beyond the count the header gives.
    TDecompress decompress(codec, bytes);
    TSamples samples = decompress.Decode(count, count);
    // The estimate made during the transfer is replaced by the number of samples really decoded.
    FPackCount = int(samples.size());
    Progress(FCount + FPackCount);
    FLevel += FPackCount;
    FCount += FPackCount;
    // Cleared once it has been added to both totals, or the same samples would count twice.
    FPackCount = 0;
    UpdateEstimate();
    return samples;
}

// ---- TUploadOneModel ---------------------------------------------------------------------------------

TUploadOneModel::TUploadOneModel(ISensorForm &form, std::shared_ptr<TMeasUpload> saveMeas, TOptions &options)
    : TUploadModel(form, std::move(saveMeas), options)
{
    FUpdateInterval = uiFast;
    FWantErrDlg = true;
    FAuto = true;
}

QString TUploadOneModel::GetModelName() const
{
    return QStringLiteral("Upload One");
}

// Fills FIndexList from position 1. For a count of 3 it asks LastMeasIndex for 2, 1 and 0, in this
// order. A count of 0 leaves the list as it was, and HasMore then keeps it from being used.
void TUploadOneModel::PrepareLast(IUpload &upload)
{
    const int count = upload.MeasureCount();
    if (count < 0 || count > 5)
        throw ERangeError(
            Tr("Die Box meldet %1 Messungen in der letzten Messreihe, höchstens 5 sind möglich").arg(count));
    FMeasures = count;
    for (int m = 1; m <= count; ++m) {
        const int slot = upload.LastMeasIndex(count - m);
        if (slot < 0 || slot > 255)
            throw ERangeError(Tr("Die Box meldet den Speicherplatz %1, höchstens 255 ist möglich").arg(slot));
        FIndexList[std::size_t(m)] = slot;
    }
    FListIx = 1;
    FNextIndex = FIndexList[1];
}

void TUploadOneModel::Prepare(IUpload &upload)
{
    PrepareLast(upload);
}

bool TUploadOneModel::HasMore()
{
    return FMeasures > 0;
}

void TUploadOneModel::NextMeasurement()
{
    TUploadModel::NextMeasurement();
    // The second condition keeps the position within the five entries of the list.
    if (HasMore() && FListIx < 5) {
        ++FListIx;
        FNextIndex = FIndexList[std::size_t(FListIx)];
    }
}

bool TUploadOneModel::SaveNow()
{
    // NextMeasurement has already counted this one off, so 0 means that the sequence is complete.
    return FMeasures == 0;
}

// ---- TUploadAutoModel --------------------------------------------------------------------------------

QString TUploadAutoModel::GetModelName() const
{
    return QStringLiteral("Upload Auto");
}

void TUploadAutoModel::Prepare(IUpload &upload)
{
    PrepareLast(upload);
    // Saved because LoadMap overwrites FMeasures with the count of the whole map. With 8
    // measurements stored and 3 in the last sequence, the first pass gets 5 and the second one 3.
    FMeasures2 = FMeasures;
    LoadMap(upload);
    FPreLoad = FMeasures > FMeasures2;
    if (!FPreLoad) {
        FMeasures = FMeasures2;
        FNextIndex = FIndexList[1];
        return;
    }
    // The first pass reads only the older measurements: the last sequence is marked empty for it.
    for (int m = 1; m <= FMeasures2; ++m)
        if (FIndexList[std::size_t(m)] < FBelegAnz)
            FBelegung.Items[std::size_t(FIndexList[std::size_t(m)])].ID.Ident = 0;
    FMeasures = FMeasures - FMeasures2;
    SetNextIndex(0);
}

bool TUploadAutoModel::HasMore()
{
    // More than a query: when the first pass runs out of slots, this switches to the last sequence
    // and restores its count and its first slot.
    if (FPreLoad) {
        if (FNextIndex < FBelegAnz)
            return true;
        FPreLoad = false;
        FMeasures = FMeasures2;
        FListIx = 1;
        FNextIndex = FIndexList[1];
    }
    return TUploadOneModel::HasMore();
}

void TUploadAutoModel::NextMeasurement()
{
    if (!FPreLoad) {
        TUploadOneModel::NextMeasurement();
        return;
    }
    --FMeasures;
    // Searches from the slot just read, passing over those that Prepare marked as empty.
    SetNextIndex(FIndex + 1);
}

bool TUploadAutoModel::SaveNow()
{
    // In the first pass a group is complete when the next occupied slot has a different Ident or
    // none is left.
    if (FPreLoad)
        return !(FNextIndex < FBelegAnz &&
                 FBelegung.Items[std::size_t(FNextIndex)].ID.Ident == FErgebnis.ID.Ident);
    return TUploadOneModel::SaveNow();
}

// ---- TUploadAllModel ---------------------------------------------------------------------------------

TUploadAllModel::TUploadAllModel(ISensorForm &form, std::shared_ptr<TMeasUpload> saveMeas, TOptions &options)
    : TUploadModel(form, std::move(saveMeas), options)
{}

QString TUploadAllModel::GetModelName() const
{
    return QStringLiteral("Upload All");
}

// Returns KBytes and seconds, both rounded up, where 512 samples of two bytes make one KByte. A
// rest of 10000 gives 10511 / 512 = 20 KByte, and 18726 / 8727 = 2 seconds if fast or 11744 / 1745
// = 6 if not.
std::pair<int, int> TUploadAllModel::Estimate(int rest, bool fast)
{
    return {(rest + 511) / 512, fast ? (rest + 8726) / 8727 : (rest + 1744) / 1745};
}

void TUploadAllModel::Prepare(IUpload &upload)
{
    if (Capabilities().Has(featureUpload))
        LoadMap(upload);
    UpdateEstimate();
}

bool TUploadAllModel::HasMore()
{
    return FNextIndex < FBelegAnz;
}

void TUploadAllModel::NextMeasurement()
{
    TUploadModel::NextMeasurement();
    SetNextIndex(FIndex + 1);
}

void TUploadAllModel::UpdateEstimate()
{
    const auto [kbyte, zeit] =
        Estimate(FVolume - Loaded(), FDiscrete && FOptions.SensFlags.contains(sfCompress));
    FKByte = kbyte;
    FZeit = zeit;
}

bool TUploadAllModel::SaveNow()
{
    // For the Idents 7, 7, 8 this is false after the first slot and true after the second and
    // third.
    return !(FNextIndex < FBelegAnz &&
             FBelegung.Items[std::size_t(FNextIndex)].ID.Ident == FErgebnis.ID.Ident);
}

void TUploadAllModel::AfterSave(IUpload &upload)
{
    TUploadModel::AfterSave(upload);
    if (HasMore())
        return;
    // Only after the last measurement, and not after a cancel, is the block as a whole deleted
    // too.
    if (FOptions.SensFlags.contains(sfAutoDelete) && !FCancelTasks)
        upload.Delete(loeBlock, 0);
    FMeasures = 0;
}
