#include "boxwindows/Upload.Model.h"

#include "app/options/Unit_Options.h"
#include "box/drivers/Sensor.API.h"
#include "box/protocol/Compression.h"
#include "box/protocol/Sensor.Logger.h"
#include "box/service/Sensor.Service.h"
#include "box/service/Sensor.Sync.h"
#include "foundation/base/DebugFlags.h"
#include "foundation/base/Exceptions.h"
#include "measurement/Measure.BoxRows.h"
#include "measurement/Measure.Upload.h"
#include "measurement/Rows.h"
#include "measurement/Rule.Classes.h"
#include "measurement/Rule.Types.h"
#include "uicore/dialogs/Dialogs.Dialogs.h"

#include <QCoreApplication>
#include <QThread>

#include <utility>

namespace {
QString Tr(const char *text)
{
    return QCoreApplication::translate("Upload.Model", text);
}

bool Occupied(const TBelegung &table, int count, int slot)
{
    return slot >= 0 && slot < count && table.Items[std::size_t(slot)].ID.Ident != 0;
}

uint8_t &IdentAt(TBelegung &table, int slot)
{
    return table.Items[std::size_t(slot)].ID.Ident;
}

// An Ident one above another; the box numbers them in a byte.
int NextIdent(int ident)
{
    if (ident >= 255)
        throw ERangeError(
            Tr("Die Messungen im Speicher der Box sind nicht mehr zu nummerieren (Ident über 255)"));
    return ident + 1;
}

void SetIdent(TBelegung &table, int slot, int ident, const std::function<void(const QString &)> &log)
{
    uint8_t &current = IdentAt(table, slot);
    if (ident == 0 || ident == current)
        return;
    log(QStringLiteral("Korrektur bei %1 für Ident %2 -> %3").arg(slot).arg(current).arg(ident));
    current = uint8_t(ident);
}

void CorrectSingle(TBelegung &table, int count, int i, const std::function<void(const QString &)> &log)
{
    const int c = IdentAt(table, i);
    if (Occupied(table, count, i - 1)) {
        const int previous = IdentAt(table, i - 1);
        if (c <= previous)
            SetIdent(table, i, NextIdent(previous), log);
    } else if (Occupied(table, count, i + 1)) {
        const int next = IdentAt(table, i + 1);
        if (c >= next)
            SetIdent(table, i, next - 1, log);
    }
}

void CorrectSequence(TBelegung &table, int count, int i, const std::function<void(const QString &)> &log)
{
    int n = 1;
    while (Occupied(table, count, i + n) && table.Items[std::size_t(i + n)].ID.Messung == n + 1)
        ++n;
    if (n < 2)
        return;
    const int c = IdentAt(table, i);
    int j = 0;
    int a = 0;
    int k = 0;
    for (int s = i + 1; s < i + n; ++s) {
        const int ident = IdentAt(table, s);
        if (ident == c)
            ++j;
        else if (a == 0)
            a = ident;
        else if (ident == a)
            ++k;
    }
    if (j >= n - 1)
        return;
    int t = c;
    if (j < k)
        t = a;
    else if (j == k) {
        if (Occupied(table, count, i - 1))
            t = NextIdent(IdentAt(table, i - 1));
        else if (Occupied(table, count, i + n))
            t = IdentAt(table, i + n) - 1;
    }
    if (t == 0)
        return;
    for (int s = i; s < i + n; ++s)
        SetIdent(table, s, t, log);
}

// An interleaved curve holds groups of skew force samples followed by one travel sample. The upload
// parts the channels itself, so that the rows take two plain curves whatever the skew (the rows' own
// parting leaves a skew of 1 alone).
std::pair<TSamples, TSamples> SplitInterleaved(const TSamples &both, int skew)
{
    std::pair<TSamples, TSamples> parted;
    const std::size_t group = std::size_t(skew) + 1;
    for (std::size_t i = 0; i < both.size(); ++i)
        (i % group == std::size_t(skew) ? parted.second : parted.first).push_back(both[i]);
    return parted;
}
} // namespace

void CorrectSlots(TBelegung &table, int count, const std::function<void(const QString &line)> &log)
{
    count = std::min<int>(count, int(TBelegung::Count));
    for (int i = 0; i < count; ++i) {
        if (IdentAt(table, i) == 0)
            continue;
        const int messung = table.Items[std::size_t(i)].ID.Messung;
        if (messung == 0)
            CorrectSingle(table, count, i, log);
        else if (messung == 1)
            CorrectSequence(table, count, i, log);
    }
}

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
    FReady = true;
}

void TUploadModel::LoadMap(IUpload &upload)
{
    const TSlotMap map = upload.Map();
    FBelegung = map.Belegung;
    FBelegAnz = std::min<int>(map.Count, int(TBelegung::Count));
    FVolume = 0;
    FMeasures = 0;
    FLevel = 0;
    FCount = 0;
    FPackCount = 0;
    CorrectSlots(FBelegung, FBelegAnz, [](const QString &line) { TLogger::Message(line); });
    for (int i = 0; i < FBelegAnz; ++i)
        if (FBelegung.Items[std::size_t(i)].ID.Ident != 0) {
            FVolume += FBelegung.Items[std::size_t(i)].Vol;
            ++FMeasures;
        }
    SetNextIndex(0);
}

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
    if (FErgebnis.ID.Messung > 0 && FErgebnis.Auto != aMulti)
        upload.Delete(loeReihe, FErgebnis.ID.Ident);
    else
        upload.Delete(loeMessung, uint8_t(FIndex));
}

void TUploadModel::Start()
{
    FRun = true;
    FSaveMeas->Reset();
    FLevel = 0;
    AddTask([this] { UploadTask(); });
}

void TUploadModel::UploadTask()
{
    QThread *thread = QThread::currentThread();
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
        NextMeasurement();
        return false;
    }
    if (FIndex < FBelegAnz)
        FErgebnis.ID.Ident = FBelegung.Items[std::size_t(FIndex)].ID.Ident;
    ProgressBegin(FErgebnis.Vol);
    const TBoxCapabilities capabilities = box.Capabilities();
    FDiscrete = (capabilities.Has(featureCompress) && !HasDebugFlag(debugAltesVerlaufTelegramm_OTR2)) ||
                capabilities.Has(featureDiskret);
    item.Resultat = upload.MeasValue(FIndex);
    item.Info.Version = box.GetVersion();
    item.Ergebnis = FErgebnis;
    if (FCancelTasks)
        return false;
    RunOnMain([this, &item] { FSaveMeas->BeginUpload(item); });
    begun = true;

    const int skew = FErgebnis.Interleave;
    TBoxCurve force;
    force.Rate = box.GetParam().Rate2Val(FErgebnis.Rate);
    force.Samples = LoadComponent(upload, wfKraft, FErgebnis.Vol);
    TSamples travel;
    if (skew != 0 && FDiscrete)
        // One travel sample stands for skew force samples.
        travel = LoadComponent(upload, wfWeg, (FErgebnis.Vol + skew - 1) / skew);
    else if (skew != 0)
        std::tie(force.Samples, travel) = SplitInterleaved(force.Samples, skew);
    Done();
    const double increment = box.GetParam().Incr2Val(FErgebnis.Incr);
    RunOnMain([this, &force, &travel, skew, increment] {
        TRow &row = FSaveMeas->CurrentRow();
        const TRichtlinie standard = FSaveMeas->Rule().Richtlinie();
        SetBoxForce(row, FErgebnis, standard, force);
        if (skew == 0)
            return;
        TRowData data;
        data.Form.Delta = 1.0 / force.Rate;
        data.Form.Physic = StandardLengthUnit(standard);
        data.Form.Layout = ::Discrete;
        data.Form.Skew = skew;
        data.Form.Scalar = increment;
        data.Form.Offset = FWegOffset;
        data.Pack = std::move(travel);
        row.SetData_S(data);
    });
    ProgressEnd();
    RunOnMain([this] { FSaveMeas->EvaluateUpload(); });
    NextMeasurement();
    if (SaveNow())
        RunOnMain([this] { FSaveMeas->SaveUpload(FAuto); });
    AfterSave(upload);
    return true;
}

TSamples TUploadModel::LoadComponent(IUpload &upload, TWaveForm comp, int count)
{
    FPackCount = 0;
    const bool compressed = FOptions.SensFlags.contains(sfCompress) && Capabilities().Has(featureCompr_Ok);
    int codec = cdNone;
    QByteArray bytes;
    {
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
    FPackCount = int(samples.size());
    Progress(FCount + FPackCount);
    FLevel += FPackCount;
    FCount += FPackCount;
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
    if (HasMore() && FListIx < 5) {
        ++FListIx;
        FNextIndex = FIndexList[std::size_t(FListIx)];
    }
}

bool TUploadOneModel::SaveNow()
{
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
    if (FPreLoad) {
        if (FNextIndex < FBelegAnz) {
            RunOnMain([this] { FSaveMeas->SetPreLoad(true); });
            return true;
        }
        FPreLoad = false;
        FMeasures = FMeasures2;
        FListIx = 1;
        FNextIndex = FIndexList[1];
    }
    RunOnMain([this] { FSaveMeas->SetPreLoad(false); });
    return TUploadOneModel::HasMore();
}

void TUploadAutoModel::NextMeasurement()
{
    if (!FPreLoad) {
        TUploadOneModel::NextMeasurement();
        return;
    }
    --FMeasures;
    SetNextIndex(FIndex + 1);
}

bool TUploadAutoModel::SaveNow()
{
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
    return !(FNextIndex < FBelegAnz &&
             FBelegung.Items[std::size_t(FNextIndex)].ID.Ident == FErgebnis.ID.Ident);
}

void TUploadAllModel::AfterSave(IUpload &upload)
{
    TUploadModel::AfterSave(upload);
    if (HasMore())
        return;
    if (FOptions.SensFlags.contains(sfAutoDelete) && !FCancelTasks)
        upload.Delete(loeBlock, 0);
    FMeasures = 0;
}
