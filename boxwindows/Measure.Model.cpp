/*
 * Runs the measurement on the main box: each tick reads and smooths force and travel while a
 * measuring mode is on, and a change of mode fetches the result and may start its filing. Settings
 * go to the box as tasks, commands through a separate thread that keeps just the latest one.
 * OpenSensor has to run before Command, since it creates that thread. A filing begins in
 * CheckAutoUpload, is completed by AfterUpload and can be withdrawn by CheckStoreDone once the box
 * is ready again, judged by the memory index before and after the run.
 */
#include "boxwindows/Measure.Model.h"

#include "app/options/Unit_Options.h"
#include "box/drivers/Sensor.API.h"
#include "box/protocol/Sensor.Errors.h"
#include "box/service/Sensor.Service.h"
#include "box/service/Sensor.Sync.h"
#include "foundation/base/DebugFlags.h"
#include "measurement/Measure.Types.h"
#include "measurement/Rule.Types.h"

#include <cmath>

// Interleave 1 gives measured travel whatever the stiffness; interleave 0 with stiffness 250 gives
// computed travel, and with stiffness 0 none.
TTravelKind TravelKind(uint8_t interl, double stiffness)
{
    const bool stiff = stiffness > 0.0;
    return {interl != 0 || stiff, interl == 0 && stiff};
}

// The upload number decides first: if it went down, the answer is false even when the index moved
// on. Under the same number, Ident 5 with Messung 3 followed by 5 and 4, or by 6 and 0, counts as
// advanced; an equal index does not.
bool IndexAdvanced(int uploadNr, int blockNr, TMessIndex before, TMessIndex now)
{
    if (uploadNr != blockNr)
        return uploadNr > blockNr;
    if (before.Ident != now.Ident)
        return before.Ident < now.Ident;
    return before.Messung < now.Messung;
}

// ---- TAverageModel -----------------------------------------------------------------------------------

TAverageModel::TAverageModel(ISensorForm &form, const TOptions &options)
    : TSensorModel(form), FOptions(options)
{}

TAverageFactors TAverageModel::Factors(double t, bool boxAverages) const
{
    TAverageFactors factors;
    const double base = boxAverages ? 80.0 : 350.0;
    // A gap of 40 ms against a base of 80 gives 0.5. From the base period on the factor is 1, so a
    // value not updated for long jumps straight to the new reading.
    factors.Grundmittel = t < base ? t / base : 1.0;
    const double m = FOptions.Mittelzeit;
    // An averaging time no longer than the base period would smooth less than the base factor
    // does, so the base factor is used for both. With the debug flag the options' time counts even
    // then; a time of 0 gives factor 1 without a division, since t is not below 0.
    if (base >= m && !HasDebugFlag(debugKeineGrundmittelung))
        factors.Mittelung = factors.Grundmittel;
    else
        factors.Mittelung = t < m ? t / m : 1.0;
    return factors;
}

void TAverageModel::CalcFactors(double t, bool boxAverages)
{
    const TAverageFactors factors = Factors(t, boxAverages);
    FGrundmittel = factors.Grundmittel;
    FMittelung = factors.Mittelung;
}

void TAverageModel::Smooth(double &value, double x, const TAverageFactors &factors) const
{
    // With factor 0.5 a value of 100 moves to 110 for a reading of 120. The long factor goes
    // before the debug flag, which switches off the base smoothing alone.
    if (FExtraAverage)
        value += (x - value) * factors.Mittelung;
    else if (HasDebugFlag(debugKeineGrundmittelung))
        value = x;
    else
        value += (x - value) * factors.Grundmittel;
}

void TAverageModel::Smooth(double &value, double x) const
{
    Smooth(value, x, {FGrundmittel, FMittelung});
}

// ---- TMeasureModel -----------------------------------------------------------------------------------

TMeasureModel::TMeasureModel(ISensorForm &form, TOptions &options)
    : TAverageModel(form, options), FProgramOptions(options), FRichtlinie(DefaultStandard())
{
    // Both timers have to run before the first tick, which asks them for the time elapsed.
    FLastMeasTime.start();
    FDisplayTimer.start();
}

TMeasureModel::~TMeasureModel()
{
    // FCommand is null when the sensor was never opened. After CloseSensor the thread has already
    // ended and the wait returns at once.
    if (FCommand) {
        FCommand->SetCmd(cmNothing);
        FCommand->wait();
    }
}

void TMeasureModel::OpenSensor()
{
    FCommand = std::make_unique<TCommand>(*this);
    FCommand->start();
    TAverageModel::OpenSensor();
}

void TMeasureModel::CloseSensor()
{
    // Waited for here: the closing model drops every task that is only added.
    AddTaskAndWait([this] {
        auto sensor = Server().Login<ISensor>(*this, snMain, ltNormal);
        sensor->CancelMode();
    });
    TAverageModel::CloseSensor();
    // The thread ends after the base model has closed; a command being sent is finished first. The
    // object itself stays, so FCommand remains valid until the model is destroyed.
    FCommand->SetCmd(cmNothing);
    FCommand->wait();
}

QString TMeasureModel::GetModelName() const
{
    return QStringLiteral("Measure");
}

bool TMeasureModel::LongRawMode() const
{
    return Server().Sensor(snMain).GetRawMode();
}

double TMeasureModel::Force(int16_t raw) const
{
    return RawToForce(raw, FRichtlinie);
}

void TMeasureModel::Command(TAnweisung value)
{
    // Set before the command is handed over, so that the box's raw mode is already right when the
    // thread sends it. Any command other than cmLong switches raw mode off.
    Server().Sensor(snMain).SetRawMode(value == cmLong && FLongRawMode);
    FCommand->SetCmd(value);
}

void TMeasureModel::SetMessart(int value)
{
    const int requested = FReqMessart;
    // Compared with the pending request if there is one, otherwise with the kind the box reported.
    if (value == (requested >= 0 ? requested : FMessart.load()))
        return;
    FReqMessart = value;
    // Tasks run side by side: each sends what was asked for last, read while it holds the box, so
    // that the last to reach the box leaves it at the last request whatever the order. Nothing is
    // asked for any more once the box reported a kind of its own.
    AddTask([this] {
        int sent;
        {
            auto measure = Server().Login<IMeasure>(*this, snMain, ltConfig);
            sent = FReqMessart;
            if (sent < 0)
                return;
            measure->SetMessart(sent);
        }
        // Recorded as the known kind, so a later poll that gets the same value back sees no change
        // and does not call the handler.
        FMessart = sent;
    });
}

void TMeasureModel::SetReihung(TReihung value)
{
    const int requested = FReqReihung;
    if (int(value) == (requested >= 0 ? requested : int(FReihung.load())))
        return;
    FReqReihung = value;
    AddTask([this] {
        TReihung sent;
        {
            auto measure = Server().Login<IMeasure>(*this, snMain, ltConfig);
            const int requested = FReqReihung;
            if (requested < 0)
                return;
            sent = static_cast<TReihung>(requested);
            measure->SetReihung(sent);
        }
        FReihung = sent;
        // Reads the index with a login of its own, after the one above has ended, and tells the
        // window.
        UpdateIndex();
    });
}

void TMeasureModel::SetMeasParam(const TLimits &limits, const TTimes &times)
{
    AddTask([this, limits, times] {
        auto setup = Server().Login<ISetup>(*this, snMain, ltConfig);
        setup->SetLimits(limits);
        setup->SetTimings(times);
    });
}

void TMeasureModel::SetResult(TValid valid)
{
    AddTask([this, valid] {
        auto measure = Server().Login<IMeasure>(*this, snMain, ltConfig);
        measure->ShowResult(valid);
    });
}

void TMeasureModel::AfterUpload(IStore *uploader)
{
    // Kept after the filing because CheckStoreDone may still have to withdraw it. A null uploader
    // means nothing was filed, and the rating becomes fUndef.
    FUploader = uploader;
    const TValid valid = uploader ? uploader->StoreValid() : fUndef;
    SetResult(valid);
    FMeasures.Bewertung = valid;
    // The sender is null here, so a form's handler must not rely on it. FUpldMode is reset only
    // after the call, because it supplies the mode passed on.
    if (ISensorForm *form = Form())
        form->SensorEvent(nullptr, FUpldMode, smMeasure);
    FUpldMode = smOff;
}

void TMeasureModel::SetRunFigures(double spitzenkraft, double pulsdauer)
{
    if (!std::isnan(spitzenkraft)) {
        FMeasures.Spitzenkraft = spitzenkraft;
        // Computed travel has to follow the replaced peak force: a force of 500 with preload 100
        // and stiffness 50 gives 8.
        if (FSimWeg)
            FMeasures.Spitzenweg = (spitzenkraft - FPreload) / FStiffness;
    }
    if (!std::isnan(pulsdauer))
        FMeasures.Pulsdauer = pulsdauer;
}

bool TMeasureModel::IndexChanged() const
{
    return IndexAdvanced(FProgramOptions.UpLoadNr(), FBlockNr, FLastIndex, FMessIndex);
}

// ---- Ticker thread -----------------------------------------------------------------------------------

void TMeasureModel::HandleTicker(ISensor &sender)
{
    TAverageModel::HandleTicker(sender);
    const TModus mode = sender.GetMode();
    UpdateValues(mode, sender.GetLastMode());
    // The kind is polled in smReady only and at most once in 400 ms, which keeps this extra login
    // out of running measurements.
    if (mode == smReady && FDisplayTimer.elapsed() >= 400) {
        FDisplayTimer.restart();
        UpdateMeasKind();
    }
}

void TMeasureModel::UpdateValues(TModus mode, TModus lastMode)
{
    // Restarted on every tick, idle ones too, so the first measuring tick is weighted with the gap
    // since the last tick and not with the whole idle time.
    const double t = double(FLastMeasTime.restart());
    if (mode == smThreshold || mode == smMeasure || mode == smLong) {
        CalcFactors(t, Capabilities().Has(featureAverage));
        // Force is read before travel because computed travel is derived from the force just
        // smoothed.
        ReadChannel(FReihung == rMultiAuto ? maMaximum : maKraft);
        ReadChannel(maWeg);
    }
    // The time grows only while the current and the last mode are both smMeasure: 120 with a gap
    // of 40 becomes 160. Any other pair sets it back to 0.
    FMeasures.Messzeit = mode == smMeasure && lastMode == smMeasure ? FMeasures.Messzeit + int(t) : 0;
}

void TMeasureModel::UpdateMeasKind()
{
    int messart = 0;
    {
        auto measure = Server().Login<IMeasure>(*this, snMain, ltPolling);
        messart = measure->GetMessart();
    }
    // The exchange stores the new kind and returns the old one in a single step, so a change is
    // reported once.
    if (FMessart.exchange(messart) == messart)
        return;
    // The operator changed the kind on the box: what the window asked for before is history.
    FReqMessart = -1;
    if (FOnNewType)
        WithForm([this, messart](ISensorForm &) { FOnNewType(messart); });
}

void TMeasureModel::ReadChannel(TMessAnf channel)
{
    // Only the averaged force is replaced by the direct one; the maximum channel is read as it is.
    // Both force channels share the case below.
    if (FNoBoxAverage && channel == maKraft)
        channel = maDirekt;
    TMessung messung;
    {
        auto measure = Server().Login<IMeasure>(*this, snMain, ltMeasure);
        messung = measure->Measure(channel);
    }
    switch (channel) {
    case maKraft:
    case maDirekt:
        Smooth(FMeasures.KraftWert, Force(messung.Messwert));
        Smooth(FMeasures.Rohwert, messung.Rohwert);
        // RohMittel needs the long factor in either setting. With extra averaging on, Rohwert has
        // just been smoothed with it and can be copied; otherwise the flag is raised for one call,
        // because Smooth chooses its factor by it.
        if (FExtraAverage) {
            FMeasures.RohMittel = FMeasures.Rohwert;
        } else {
            FExtraAverage = true;
            Smooth(FMeasures.RohMittel, messung.Rohwert);
            FExtraAverage = false;
        }
        break;
    case maWeg:
        // Computed travel is not smoothed again: it comes from a force that already is.
        if (FSimWeg)
            FMeasures.WegWert = (FMeasures.KraftWert - FPreload) / FStiffness;
        else
            Smooth(FMeasures.WegWert, messung.Messwert * FIncrScalar + FWegOffset);
        Smooth(FMeasures.RohWeg, messung.Rohwert);
        break;
    case maErgebnis:
        FMeasures.Spitzenkraft = Force(messung.Spitzenkraft());
        FMeasures.Spitzenweg =
            FSimWeg ? (FMeasures.Spitzenkraft - FPreload) / FStiffness : messung.Spitzenweg() * FIncrScalar;
        // The box's figure is divided by 1000 to give seconds: 120 becomes 0.12.
        FMeasures.Pulsdauer = messung.Pulsdauer / 1000.0;
        // A rating above fGood is no result the window can show and becomes fUndef before the
        // cast.
        FMeasures.Bewertung = messung.Bewertung <= fGood ? TValid(messung.Bewertung) : fUndef;
        break;
    case maMaximum:
        // A maximum is taken over unsmoothed, since averaging would pull it below the peak.
        FMeasures.KraftWert = Force(messung.Messwert);
        if (FSimWeg)
            FMeasures.WegWert = (FMeasures.KraftWert - FPreload) / FStiffness;
        break;
    default:
        break;
    }
    FWegWert = FMeasures.WegWert;
}

void TMeasureModel::UpdateSensorInfo(ISensor &sender, bool online)
{
    TAverageModel::UpdateSensorInfo(sender, online);
    if (!online || sender.GetNum() != snMain)
        return;
    {
        auto measure = Server().Login<IMeasure>(*this, snMain, ltConfig);
        FRichtlinie = measure.Sensor().GetRichtlinie();
        FMessart = measure->GetMessart();
        FReihung = measure->GetReihung();
    }
    // The box's own values now count. Cleared before the switch below, so that SetReihung compares
    // with the sequence just read and sends nothing to a box already at rSingle.
    FReqMessart = -1;
    FReqReihung = -1;
    switch (FRichtlinie.load()) {
    case richtAufz:
    case richtAuf2:
    case richtAuf3:
    case richtAuf4:
    case richtAuf5:
        // The lift standards know single measurements only.
        RunOnMain([this] { SetReihung(rSingle); });
        break;
    default:
        break;
    }
    {
        auto setup = Server().Login<ISetup>(*this, snMain, ltConfig);
        const TMessKonfig konfig = setup->GetMessKonfig();
        const TSensorParam &param = setup.Sensor().GetParam();
        FIncrScalar = param.Incr2Val(konfig.Incr);
        FSampleRate = param.Rate2Val(konfig.Rate);
        // Stiffness and preload are converted by the standard read above, so FRichtlinie has to be
        // set first; the kind of travel in turn depends on the stiffness.
        FStiffness = RawToStiffness(setup->GetStiffness(), FRichtlinie);
        FPreload = Force(setup->GetPreload());
        const TTravelKind travel = TravelKind(konfig.Interl, FStiffness);
        FHasWeg = travel.HasWeg;
        FSimWeg = travel.SimWeg;
    }
    auto sensor = Server().Login<ISensor>(*this, snMain, ltNormal);
    sensor->OpenMeasure();
}

void TMeasureModel::SensorEvent(ISensor &sender, TModus mode, TModus lastMode)
{
    TAverageModel::SensorEvent(sender, mode, lastMode);
    const bool fast = mode == smThreshold || mode == smMeasure || mode == smLong || mode == smAuto;
    SetUpdInterval(fast ? uiFast : uiSlow);
    // The result is read also when the measurement is filed at once: the window shows its peak beside
    // the rating of the filing.
    if (mode == smResult || mode == smAuto)
        ReadChannel(maErgebnis);
    // Only a run that was in smMeasure can be filed. The early return leaves the memory index
    // unread, so FMessIndex still holds the state before the run.
    if (lastMode == smMeasure && (mode == smResult || mode == smAuto) && CheckAutoUpload(mode)) {
        FUpldMode = mode;
        return;
    }
    if (mode == smReady || mode == smAuto)
        UpdateIndex();
}

bool TMeasureModel::CheckAutoUpload(TModus mode)
{
    // Forgets the filing of the run before, so that CheckStoreDone cannot withdraw that one on
    // account of this run.
    FUploader = nullptr;
    if (!FProgramOptions.AutoUpload && !Capabilities().Has(featureStraight))
        return false;
    // The index the box's memory has before it keeps this run. On a box without a memory to upload, a
    // "Neuer Block" just before the start clears the memory after the last read, and that stale index would
    // take the kept run for a discarded one: its index is read now. A box with a memory to upload counts
    // the result as it ends, and the index read before the run stands.
    FResultIndex = mode == smResult && !Capabilities().Has(featureUpload)
                       ? Server().Login<IMeasure>(*this, snMain, ltConfig)->MeasIndex()
                       : FMessIndex;
    // With a full memory or no handler there is no filing, and SensorEvent goes on as for an
    // ordinary result.
    if (FMemoryFull || !FOnUpload)
        return false;
    // The box shows no rating until AfterUpload sends the one from the filing.
    SetResult(fUndef);
    QueueWithForm([this](ISensorForm &) { FOnUpload(); });
    return true;
}

void TMeasureModel::UpdateIndex()
{
    // Upload number and old index are kept before the new index overwrites it; IndexChanged
    // compares against these two.
    FBlockNr = FProgramOptions.UpLoadNr();
    FLastIndex = FMessIndex;
    {
        auto measure = Server().Login<IMeasure>(*this, snMain, ltConfig);
        FMessIndex = measure->MeasIndex();
        FMemoryFull = measure->MemoryFull();
    }
    if (FOnNewIndex) {
        const TMessIndex index = FMessIndex;
        WithForm([this, index](ISensorForm &) { FOnNewIndex(index); });
    }
}

// ---- Main thread -------------------------------------------------------------------------------------

void TMeasureModel::SensorMessage(ISensor &sender, TModus mode, TModus lastMode)
{
    if (lastMode == smResult && mode == smReady)
        CheckStoreDone();
    // While a filing is pending the window is told smUpload in place of the real mode.
    TAverageModel::SensorMessage(sender, FUpldMode != smOff ? smUpload : mode, lastMode);
}

// If the index before the run had Messung 4 and the box now reports 5 under the same Ident, the
// run was kept and the filing stands. If it still reports 4, the run was discarded. With a full
// memory the index cannot tell the two apart, so nothing is withdrawn.
void TMeasureModel::CheckStoreDone()
{
    // The box left the result without storing it past the filed measurement: the filing is withdrawn.
    if (FResultIndex.Ident == FMessIndex.Ident && FResultIndex.Messung >= FMessIndex.Messung &&
        !FMemoryFull && FUploader)
        FUploader->StoreDone();
}

// ---- TCommand ----------------------------------------------------------------------------------------

TMeasureModel::TCommand::TCommand(TMeasureModel &model) : FModel(model)
{
    setObjectName(QStringLiteral("Command"));
}

// The thread uses the lock and the event, so it has to end before these members are destroyed.
TMeasureModel::TCommand::~TCommand()
{
    SetCmd(cmNothing);
    wait();
}

void TMeasureModel::TCommand::SetCmd(TAnweisung value)
{
    const std::lock_guard lock(FLock);
    FValue = value;
    // A flag of its own marks a new command, since cmNothing is a command too and the same one may
    // be set twice. It also keeps a command that arrives while the thread is busy sending.
    FSet = true;
    FEvent.notify_one();
}

void TMeasureModel::TCommand::run()
{
    for (;;) {
        TAnweisung command = cmNothing;
        {
            std::unique_lock lock(FLock);
            // The condition is checked before waiting, so a command set earlier is not missed, and
            // a wake-up without a command goes back to waiting.
            FEvent.wait(lock, [this] { return FSet; });
            FSet = false;
            // Copied under the lock and sent after its release, so SetCmd does not wait for the
            // box.
            command = FValue;
        }
        if (command == cmNothing)
            return;
        // Login and sending are both covered: an exception leaving run would end the program.
        // After an error the loop goes on with the next command.
        try {
            auto sensor = Server().Login<ISensor>(FModel, snMain, ltNormal);
            if (HasDebugFlag(debugTriggerFehler) && command == cmTrigger)
                throw ESensor(errImplem, uint8_t(73));
            sensor->Command(command);
        } catch (...) {
            // Queued, not synchronised: the main thread may be waiting for this thread to end.
            FModel.QueueWithForm([&model = FModel, error = std::current_exception()](ISensorForm &) {
                model.HandleError(error);
            });
        }
    }
}
