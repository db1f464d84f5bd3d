/*
 * Moves the whole configuration between the box and two records, Params for editing and FBoxParams
 * for what the box holds. SetConfig and GetConfig queue Transfer, which runs WritePass or ReadPass
 * twice: first on a scratch copy so that the driver can count the steps, then for real. A write
 * sends the items that differ from FBoxParams, or all of them when that record is not valid, and a
 * completed transfer leaves both records equal. The remaining methods queue small tasks or follow
 * the ticker and the online state. FCancelTasks cuts work short, and the clock text has its own
 * lock because another thread reads it.
 */
#include "boxwindows/Config.Model.h"

#include "box/drivers/Sensor.API.h"
#include "box/protocol/Sensor.Logger.h"
#include "box/service/Sensor.Service.h"

#include <QLocale>
#include <QThread>

TConfigModel::TConfigModel(ISensorForm &form) : TSensorModel(form)
{
    FWantErrDlg = true;
}

QString TConfigModel::GetModelName() const
{
    return QStringLiteral("Config");
}

// Returns a copy made under the lock, so the caller's text stays whole when the next tick replaces
// FClockText.
QString TConfigModel::ClockText() const
{
    const std::lock_guard lock(FClockLock);
    return FClockText;
}

// Online comes first, so an offline box is not asked for its sensor state. There is no login here
// because a login would have to wait for the very transfer this asks about.
bool TConfigModel::IsInConfig() const
{
    return Online() && Server().Sensor(snMain).IsInConfig();
}

// The callback is moved into the task because the task can run after this call has returned.
void TConfigModel::SetConfig(TUpdate update)
{
    AddTask([this, update = std::move(update)] { Transfer(true, update); });
}

// A completed read replaces Params as a whole, so edits already taken into it but not yet written
// are lost.
void TConfigModel::GetConfig(TUpdate update)
{
    AddTask([this, update = std::move(update)] { Transfer(false, update); });
}

// Runs one transaction in a fixed order: PrepareConfig, counting pass, Begin, real pass, End,
// EndConfig. An error from any step is kept until the transaction is closed, the progress bar
// ended and the window told, and is rethrown last.
void TConfigModel::Transfer(bool write, const TUpdate &update)
{
    const QString name = write ? QStringLiteral("SetConfig") : QStringLiteral("GetConfig");
    QThread::currentThread()->setObjectName(name);
    // A read that fails leaves the flag false, so the next write compares nothing and sends each
    // item the box supports.
    if (!write)
        FBoxParValid = false;
    std::exception_ptr error;
    bool progress = false;
    {
        // The whole transaction holds the slot: no tick and no other window comes between its counting
        // pass, its items and its end.
        auto setup = Server().Login<ISetup>(*this, snMain, ltConfig);
        TLogger::Text(ltConfig, name);
        try {
            setup->PrepareConfig();
            // Taken once so that both passes decide alike. Scratch starts as a copy of the real
            // record, so the counting pass meets the same differences and ConfigCount fits the
            // steps that follow.
            const bool valid = FBoxParValid;
            TParams scratch = write ? Params : FBoxParams;
            TRomStatus scratchStatus = rsInval;
            TDatum scratchDate;
            if (write)
                WritePass(scratch, FBoxParams, valid, true);
            else
                ReadPass(scratch, scratchStatus, scratchDate);
            if (!FCancelTasks) {
                // Must come after the counting pass, which supplies the count. If the tasks were
                // cancelled meanwhile, nothing is transferred and no progress is begun.
                ProgressBegin(setup->ConfigCount());
                progress = true;
                setup.Sensor().SetOnConfig([this](int step) { Progress(step); });
                if (write) {
                    setup->BeginSetConfig(true);
                    WritePass(Params, FBoxParams, valid, false);
                    setup->EndSetConfig();
                    // Params now also holds the limits and timings converted during the pass, and
                    // the standard if it had to fall back, so the next write compares against what
                    // was really sent.
                    FBoxParams = Params;
                } else {
                    setup->BeginGetConfig();
                    // FEpromStat is atomic and cannot be bound to the plain reference ReadPass
                    // takes, hence the local copy.
                    TRomStatus romStatus = FEpromStat;
                    ReadPass(FBoxParams, romStatus, FCalibDate);
                    FEpromStat = romStatus;
                    setup->EndGetConfig();
                    Params = FBoxParams;
                }
                FBoxParValid = true;
            }
        } catch (...) {
            error = std::current_exception();
        }
        // Removes the callback, which captures this, on success and on failure alike.
        setup.Sensor().SetOnConfig({});
        try {
            // Closes the transaction even after an error. A failure here is reported only when
            // there is no earlier one, so the first cause is not hidden.
            setup->EndConfig();
        } catch (...) {
            if (!error)
                error = std::current_exception();
        }
    }
    // Done after the block above has given up its login, and only when the write succeeded.
    if (write && !error)
        Server().UpdateSensor(Server().Sensor(snMain));
    if (progress)
        ProgressEnd();
    if (!FCancelTasks)
        WithForm([&update](ISensorForm &) { update(); });
    TLogger::Text(ltConfig, QStringLiteral("end of ") + name);
    if (error)
        std::rethrow_exception(error);
}

// The rate code is looked up in the sensor's own parameters, so its meaning belongs to the
// connected box model.
double TConfigModel::SampleRate(ISensor &sensor, uint8_t rate)
{
    return sensor.GetParam().Rate2Val(rate);
}

// Each item is sent when valid is false or when it differs from box. The order matters: the
// standard is settled before stiffness and limits are converted with it. Each login here is nested
// in the one Transfer holds. As params is changed by the conversions, the counting pass must be
// given a copy.
void TConfigModel::WritePass(TParams &params, const TParams &box, bool valid, bool counting)
{
    {
        auto measure = Server().Login<IMeasure>(*this, snMain, ltConfig);
        if (!valid || params.MeasKind != box.MeasKind)
            measure->SetMessart(params.MeasKind);
        if (!valid || params.RowMode != box.RowMode)
            measure->SetReihung(params.RowMode);
    }
    {
        auto setup = Server().Login<ISetup>(*this, snMain, ltConfig);
        if (!valid || params.Richtlinie != box.Richtlinie) {
            // A standard the box does not offer is replaced by the one it has, so the conversions
            // below use the standard that is really in force there.
            if (setup.Sensor().HasRichtlinie(params.Richtlinie))
                setup->SetRichtlinie(params.Richtlinie);
            else
                params.Richtlinie = box.Richtlinie;
        }
        if (!valid || params.BoxID != box.BoxID)
            setup->SetBoxID(params.BoxID);
        if (!valid || params.SenID != box.SenID)
            setup->SetSensorID(params.SenID);
        // The box is asked for its configuration as the firmware expects before the codes change.
        setup->GetMessKonfig();
        // Uses the new rate code, not the box's old one, because the times are counted in samples
        // of the rate this write sets.
        const double rate = SampleRate(setup.Sensor(), params.MessKonf.Rate);
        if (!valid || params.MessKonf != box.MessKonf)
            setup->SetMessKonfig(params.MessKonf);
        if (!valid || !SameValue(params.Stiffness, box.Stiffness))
            setup->SetStiffness(StiffnessToRaw(params.Richtlinie, params.Stiffness));
        if (!valid || params.Calib != box.Calib)
            setup->SetCalib(params.Calib);
        if (!valid || params.CalTime != box.CalTime)
            setup->SetCalTime(params.CalTime);
        // Converted before the comparison: another standard or sampling rate changes the box values even
        // when the user's values stay.
        params.Grenzen.ToLimits(params.Richtlinie, params.Limits);
        if (!valid || params.Limits != box.Limits)
            setup->SetLimits(params.Limits);
        params.Zeiten.ToTimes(params.Timings, rate);
        if (!valid || params.Timings != box.Timings)
            setup->SetTimings(params.Timings);
        setup->RequestVersion();
    }
    if (Capabilities().Has(featureConfig)) {
        auto config = Server().Login<IConfig>(*this, snMain, ltConfig);
        if (!valid || params.DisplayMux != box.DisplayMux)
            config->SetDisplayMux(params.DisplayMux);
        if (!valid || !SameItem(params.Shutdown, box.Shutdown))
            config->SetShutdown(params.Shutdown);
        if (!valid || params.SaveMode != box.SaveMode)
            config->SetSaveMode(params.SaveMode);
        if (!valid || params.EpromVers != box.EpromVers)
            config->SetEpromVers(true, params.EpromVers);
        if (!valid || params.EditFlags != box.EditFlags)
            config->SetEditFlags(params.EditFlags);
        if (!valid || params.MeasCount != box.MeasCount)
            config->SetMeasCount(params.MeasCount);
        if (!valid || params.Compress != box.Compress)
            config->SetCompress(params.Compress);
        // Switch and scale travel in one call, so a change of either sends both.
        if (!valid || params.SpiOut != box.SpiOut || params.SpiScal != box.SpiScal)
            config->SetSpiOut(params.SpiOut, params.SpiScal);
        if (!valid || params.BoxDebug != box.BoxDebug)
            config->SetDebug(params.BoxDebug);
        // The clock is no step of the transaction: the driver sends it at once, so only the real pass
        // sets it.
        if (!counting) {
            auto clock = Server().Login<IConfig>(*this, snMain, ltConfig);
            clock->SetClock(QDateTime::currentDateTime());
        }
        if (!valid || !SameValue(params.RpmScal, box.RpmScal))
            config->SetRpmScal(params.RpmScal);
    }
    if (Capabilities().Has(featureConfBluetooth)) {
        auto conf = Server().Login<IConfOT3>(*this, snMain, ltConfig);
        if (!valid || params.BlueName != box.BlueName)
            conf->SetBlueName(params.BlueName);
    }
}

// Reads in order of dependence: the standard first, as stiffness and limits are converted with it,
// then the rate code, as the times need it. Cancellation is checked between the groups; after it,
// the fields of the later groups keep what target held.
void TConfigModel::ReadPass(TParams &target, TRomStatus &romStatus, TDatum &calibDate)
{
    // Stands for boxes without featureConfig, which are not asked for their layout; the others
    // overwrite it below.
    target.EpromVers = TParams::EpromFivePoints;
    {
        auto measure = Server().Login<IMeasure>(*this, snMain, ltConfig);
        target.Richtlinie = measure.Sensor().GetRichtlinie();
        target.MeasKind = measure->GetMessart();
        target.RowMode = measure->GetReihung();
    }
    if (FCancelTasks)
        return;
    {
        auto setup = Server().Login<ISetup>(*this, snMain, ltConfig);
        setup->RequestVersion();
        calibDate = setup->GetCalDate();
        romStatus = setup.Sensor().RomStatus();
        // The box's ID comes out of the version data, so RequestVersion has to go first.
        target.BoxID = setup.Sensor().GetVersion().BoxID;
        target.SenID = setup->GetSensorID();
        target.MessKonf = setup->GetMessKonfig();
        target.Stiffness = RawToStiffness(setup->GetStiffness(), target.Richtlinie);
        target.Calib = setup->GetCalib();
        target.CalTime = setup->GetCalTime();
        target.Limits = setup->GetLimits();
        // Both forms are kept: Limits in the box's units for comparing at the next write, Grenzen
        // in the user's units for editing.
        target.Grenzen.FromLimits(target.Limits, target.Richtlinie);
        target.Timings = setup->GetTimings();
        const double rate = SampleRate(setup.Sensor(), target.MessKonf.Rate);
        // A rate code the box model does not know gives no rate: the times stay the box's samples.
        if (rate > 0)
            target.Zeiten.FromTimes(target.Timings, rate);
    }
    if (FCancelTasks)
        return;
    if (Capabilities().Has(featureConfig)) {
        auto config = Server().Login<IConfig>(*this, snMain, ltConfig);
        target.DisplayMux = config->GetDisplayMux();
        target.EpromVers = config->GetEpromVers(true);
        target.Shutdown = config->GetShutdown();
        target.SaveMode = config->GetSaveMode();
        target.EditFlags = config->GetEditFlags();
        target.MeasCount = config->GetMeasCount();
        target.Compress = config->GetCompress();
        const TSpiOut spi = config->GetSpiOut();
        target.SpiOut = spi.Enabled;
        target.SpiScal = spi.Scale;
        target.BoxDebug = config->GetDebug();
        target.RpmScal = config->GetRpmScal();
        for (int i = 0; i < int(target.BoxErrors.size()); ++i)
            target.BoxErrors[std::size_t(i)] = config->GetErrors(i);
    }
    if (FCancelTasks)
        return;
    if (Capabilities().Has(featureConfBluetooth)) {
        auto conf = Server().Login<IConfOT3>(*this, snMain, ltConfig);
        target.BlueAddr = conf->GetBlueAddr();
        target.BlueName = conf->GetBlueName();
    }
}

void TConfigModel::InitializeSensor()
{
    if (!Capabilities().Has(featureConfig))
        return;
    AddTask([this] {
        auto config = Server().Login<IConfig>(*this, snMain, ltConfig);
        config->Init(initSensor);
        const uint8_t fehler = config.Sensor().GetStatus().Fehler;
        // In error mode with one of these three codes the box is sent cmReady and FEpromStat stays
        // as it was. In any other state the sensor data's status is taken over.
        if (config.Sensor().GetMode() == smError && (fehler == '!' || fehler == 'E' || fehler == 'F'))
            config.Sensor().Command(cmReady);
        else
            FEpromStat = config.Sensor().RomStatus();
    });
}

void TConfigModel::SetClock()
{
    if (!Capabilities().Has(featureConfig))
        return;
    AddTask([this] {
        auto config = Server().Login<IConfig>(*this, snMain, ltConfig);
        config->SetClock(QDateTime::currentDateTime());
    });
}

void TConfigModel::ClearBoxErrors()
{
    if (!Capabilities().Has(featureConfig))
        return;
    AddTask([this] {
        auto config = Server().Login<IConfig>(*this, snMain, ltConfig);
        // The same four slots, 0 to 3, that ReadPass reads into BoxErrors.
        for (int i = 0; i < 4; ++i)
            config->ClearErrors(i);
    });
}

// Asks the box for its clock on each tick while it is online and has the older model's settings.
void TConfigModel::HandleTicker(ISensor &sender)
{
    TSensorModel::HandleTicker(sender);
    if (!sender.GetOnline() || FCancelTasks || !sender.Capabilities().Has(featureConfig))
        return;
    auto config = Server().Login<IConfig>(*this, snMain, ltPolling);
    const QString text =
        QLocale(QLocale::German).toString(config->GetClock(), QStringLiteral("dddd, d.MMMM yyyy  h:mm.ss"));
    // Locked only for the assignment. The box has already answered by now, so a window calling
    // ClockText does not wait for the transfer.
    const std::lock_guard lock(FClockLock);
    FClockText = text;
}

void TConfigModel::UpdateSensorInfo(ISensor &sender, bool online)
{
    TSensorModel::UpdateSensorInfo(sender, online);
    // Reset first, so a box that goes offline, or whose login fails, does not keep the status of
    // the previous connection.
    FEpromStat = rsInval;
    if (online) {
        auto sensor = Server().Login<ISensor>(*this, snMain, ltConfig);
        FEpromStat = sensor->RomStatus();
    }
}
