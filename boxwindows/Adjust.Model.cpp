/*
 * Keeps two boxes measuring side by side and prepares what is known about them for display and
 * certificate. On connection, UpdateSensorInfo stores identity, standard and stiffness in members
 * that the other methods read instead of asking the box again. SensorEvent then starts continuous
 * measurement, and HandleTicker turns each reading into a smoothed slot value that HandOver passes
 * to the display. Requests from the window that change or read box data go through AddTask, so
 * closing has to wait for them before the boxes are released. Identities are shared under FIdLock.
 */
#include "boxwindows/Adjust.Model.h"

#include "box/catalog/Sensor.Info.h"
#include "box/drivers/Sensor.API.h"
#include "box/service/Sensor.Service.h"
#include "foundation/base/NumberFormat.h"
#include "foundation/base/PropList.h"
#include "foundation/registry/IniFilesX.h"
#include "measurement/Rule.Types.h"

#include <QDate>
#include <QLocale>
#include <QTime>

namespace {
// Milliseconds, as it is compared with QElapsedTimer::elapsed(). Readings between two display
// updates still enter the smoothing.
constexpr int DisplayInterval = 400;

// A null name leaves the "Name" entry out, while an empty name still produces one with an empty
// value.
std::vector<std::unique_ptr<TPropItem>> IdItems(const TId &id, const QString *name)
{
    std::vector<std::unique_ptr<TPropItem>> items;
    const auto add = [&items](const char *key, const QString &value) {
        items.push_back(std::make_unique<TPropItem>(QString::fromLatin1(key), QString(), value));
    };
    add("ID", QString::number(id.IdNr));
    add("Vers", VersToStr(id.Vers));
    add("Revis", QString::number(id.Revis));
    add("SN", QString::number(id.SNr));
    if (name)
        add("Name", *name);
    return items;
}

// The parent entry carries the whole identity as one text and its children carry the parts, so a
// reader of the list can use either form.
void AddId(TPropList &list, const char *key, const QString &caption, const TId &id, const QString *name)
{
    auto item = std::make_unique<TPropItem>(QString::fromLatin1(key), caption, IdToStr(id, false));
    for (auto &child : IdItems(id, name))
        item->Add(std::move(child));
    list.Append(std::move(item));
}
} // namespace

TAdjustModel::TAdjustModel(ISensorForm &form, const TOptions &options, bool inAdjust)
    : TAverageModel(form, options), FRichtlinie(DefaultStandard()), FInAdjust(inAdjust)
{
    FUpdateInterval = uiMidd;
    // Both timers must run before the first ticker call, because restart() and elapsed() are
    // undefined on a QElapsedTimer that was never started.
    for (TSlot &slot : FSlots) {
        slot.LastMeas.start();
        slot.Display.start();
    }
}

QString TAdjustModel::GetModelName() const
{
    return QStringLiteral("Adjust");
}

void TAdjustModel::OpenSensor()
{
    TAverageModel::OpenSensor();
    Server().Open(*this, snRef);
}

void TAdjustModel::CloseSensor()
{
    // Tasks capture this and log in to the main box, so both measurements are cancelled and the
    // tasks waited for before the boxes are closed.
    CancelSensor(snMain);
    CancelSensor(snRef);
    WaitTasks();
    TAverageModel::CloseSensor();
    Server().Close(*this, snRef);
    // A HandOver call still in the queue tests this pointer when it runs, so clearing it turns
    // late calls into no-ops.
    for (TSlot &slot : FSlots)
        slot.Handler = nullptr;
}

void TAdjustModel::SetHandler(TSensorNum sn, IHandleMeasure *handler)
{
    Slot(sn).Handler = handler;
}

TId TAdjustModel::SensorID(TSensorNum sn) const
{
    // An identity has several fields, so it is copied under the lock; otherwise a reader could see
    // half of an old and half of a new one.
    const std::lock_guard lock(FIdLock);
    return FSensorIDs[std::size_t(sn)];
}

bool TAdjustModel::RefOnline() const
{
    return Server().Online(snRef);
}

void TAdjustModel::HandOver(TSensorNum sn, const std::function<void(IHandleMeasure &handler)> &call)
{
    // The handler is looked up when the queued call runs, not when it is queued, so a display
    // removed in between is skipped. The call is captured by value because the ticker has moved on
    // by then.
    QueueWithForm([this, sn, call](ISensorForm &) {
        if (IHandleMeasure *handler = Slot(sn).Handler)
            call(*handler);
    });
}

void TAdjustModel::HandleTicker(ISensor &sender)
{
    const TSensorNum sn = sender.GetNum();
    if (sn == snMain)
        TAverageModel::HandleTicker(sender);
    // Outside continuous measurement LastMeas keeps running, so after a pause of 5 s the first new
    // reading is smoothed with factors for about 5000 ms.
    if (sender.GetMode() != smLong)
        return;
    TSlot &slot = Slot(sn);
    // restart() returns the milliseconds since the previous reading and begins the next interval
    // in one step.
    const TAverageFactors factors =
        Factors(double(slot.LastMeas.restart()), sender.Capabilities().Has(featureAverage));
    try {
        auto measure = Server().Login<IMeasure>(*this, sn, ltMeasure);
        const TMessung messung = measure->Measure(maKraft);
        // The raw value is converted to the unit of the standard before smoothing; force and raw
        // value share the same factors and so stay in step.
        Smooth(slot.Value.Messwert, RawToForce(messung.Messwert, FRichtlinie), factors);
        Smooth(slot.Value.Rohwert, messung.Rohwert, factors);
        // With a reading every 150 ms the elapsed time is 150, 300 and then 450, so the third
        // reading is shown and the count starts again.
        if (slot.Display.elapsed() >= DisplayInterval) {
            slot.Display.restart();
            // The queued call gets a copy, since the ticker goes on changing the slot while the
            // call waits.
            const TMeasValue value = slot.Value;
            HandOver(sn, [value](IHandleMeasure &handler) { handler.Enter(value); });
        }
    } catch (...) {
        // Takes the stale value off the display but passes false, so the series keeps its last
        // value. The exception then continues to the caller.
        HandOver(sn, [](IHandleMeasure &handler) { handler.Reset(false); });
        throw;
    }
}

void TAdjustModel::UpdateSensorInfo(ISensor &sender, bool online)
{
    const TSensorNum sn = sender.GetNum();
    if (sn == snMain)
        TAverageModel::UpdateSensorInfo(sender, online);
    // Going offline leaves the stored identity and box data as they were; they are replaced at the
    // next connection.
    if (!online)
        return;
    {
        // This block ends the configuration login before the normal login below begins.
        auto setup = Server().Login<ISetup>(*this, sn, ltConfig);
        const TId id = setup->GetSensorID();
        {
            const std::lock_guard lock(FIdLock);
            FSensorIDs[std::size_t(sn)] = id;
        }
        if (sn == snMain) {
            // The standard has to be stored first, because the stiffness conversion three lines on
            // uses it.
            FRichtlinie = setup.Sensor().GetRichtlinie();
            FCalibDate = setup->GetCalDate();
            FRomStatus = setup.Sensor().RomStatus();
            FStiffness = RawToStiffness(setup->GetStiffness(), FRichtlinie);
            FHas5Points = setup->Has5Points();
            setup.Sensor().SetRawMode(FInAdjust);
        }
    }
    auto sensor = Server().Login<ISensor>(*this, sn, ltNormal);
    sensor->OpenMeasure();
}

void TAdjustModel::SensorEvent(ISensor &sender, TModus mode, TModus lastMode)
{
    TAverageModel::SensorEvent(sender, mode, lastMode);
    const TSensorNum sn = sender.GetNum();
    // CanSet() looks at the main box even when the event comes from the reference box, so neither
    // starts before the main box's data are valid. FFinished holds back only the main box: once
    // finished, a ready reference box still gets cmLong.
    if ((mode == smReady || mode == smResult) && CanSet() && (sn == snRef || !FFinished)) {
        auto sensor = Server().Login<ISensor>(*this, sn, ltNormal);
        sensor->Command(cmLong);
    }
}

void TAdjustModel::SetFinished(bool value)
{
    if (value == FFinished)
        return;
    // The flag changes before the box is touched, so that a mode event caused by the cancel or
    // refresh already meets the new value in SensorEvent.
    FFinished = value;
    if (value)
        CancelSensor(snMain);
    else
        Server().RefreshMode(*this, snMain);
}

void TAdjustModel::SetCalib(const TCalib &calib)
{
    AddTask([this, calib] {
        // Reading and writing back happen within one login; the two fields taken from the box
        // override whatever the caller passed.
        auto box = Server().Login<ICalib>(*this, snMain, ltConfig);
        const TCalib present = box->GetCalib();
        TCalib next = calib;
        next.Vorlast = present.Vorlast;
        next.NoTara = present.NoTara;
        box->SetCalib(next);
    });
}

void TAdjustModel::GetCalib(TUpdateCalib update)
{
    AddTask([this, update = std::move(update)] {
        // The inner block gives up the login before the form is involved, so the box is not held
        // while update runs. The lambda refers to locals of this task, so WithForm has to run it
        // before returning.
        TCalib calib;
        {
            auto box = Server().Login<ICalib>(*this, snMain, ltConfig);
            calib = box->GetCalib();
        }
        WithForm([&](ISensorForm &) { update(calib); });
    });
}

void TAdjustModel::SetStiffness(double value)
{
    AddTask([this, value] {
        auto setup = Server().Login<ISetup>(*this, snMain, ltConfig);
        // The member holds the value in the unit of the standard, while the box receives it
        // converted to raw.
        FStiffness = value;
        setup->SetStiffness(StiffnessToRaw(FRichtlinie, value));
    });
}

bool TAdjustModel::Exchanged() const
{
    // Stored identities outlive a connection, so they are compared only while both boxes are
    // online.
    if (!Online() || !RefOnline())
        return false;
    TSensorInfo &info = Server().Info();
    return info.Calib(SensorID(snMain)) && !info.Calib(SensorID(snRef));
}

bool TAdjustModel::ExchangePorts()
{
    return Server().ExchangePorts(*this);
}

void TAdjustModel::FillTestIDs()
{
    {
        auto sensor = Server().Login<ISensor>(*this, snMain, ltNormal);
        sensor->FillTestIDs();
    }
    {
        const std::lock_guard lock(FIdLock);
        // Only what is still zero gets a test value; data read from a real box stay.
        if (FSensorIDs[snMain].IdNr == 0)
            FSensorIDs[snMain] = {258, 'A', 1, 412};
    }
    if (FCalibDate.Jahr == 0)
        FCalibDate = {2007, 1, 30};
    if (FStiffness == 0)
        FStiffness = 65.0;
}

void TAdjustModel::FillPropList(TPropList &list) const
{
    TSensorInfo &info = Server().Info();
    const TId sensorId = SensorID(snMain);
    const QString name = info.Name(sensorId);
    list.Add(QStringLiteral("Object"), QStringLiteral("Für Prüfling:"), name);
    const QLocale locale;
    list.Add(QStringLiteral("Date"), QStringLiteral("Ausgestellt am:"),
             locale.toString(QDate::currentDate(), QLocale::ShortFormat));
    list.Add(QStringLiteral("Time"), QStringLiteral("Ausgestellt um:"),
             locale.toString(QTime::currentTime(), QLocale::ShortFormat));
    AddId(list, "Sensor", QStringLiteral("Sensor ID:"), sensorId, &name);
    const TBoxVersion version = Version();
    AddId(list, "Otr2", QStringLiteral("Box ID:"), version.BoxID, nullptr);
    list.Add(QStringLiteral("Otr2.Vers"), QStringLiteral("Firmware:"), SoftVersionToStr(version));
    list.Add(QStringLiteral("Stiff"), QStringLiteral("Steifigkeit:"),
             FloatToStrPrec(3, 9, FStiffness) + QLatin1Char(' ') + StiffnessUnitSymbol(FRichtlinie));
    ISensor &ref = Server().Sensor(snRef);
    // The reference entries appear only while that box is not off. Their captions equal those of
    // the box under test, so the "Cal." prefix of the keys tells them apart.
    if (ref.GetMode() != smOff) {
        const TId refId = SensorID(snRef);
        const QString refName = info.Name(refId);
        AddId(list, "Cal.Sensor", QStringLiteral("Sensor ID:"), refId, &refName);
        AddId(list, "Cal.Otr2", QStringLiteral("Box ID:"), ref.GetVersion().BoxID, nullptr);
    }
    list.Add(QStringLiteral("Max"), QStringLiteral("Max. Kraft"),
             QStringLiteral("%1 N").arg(info.Fmax(sensorId)));
}

void TAdjustModel::FillIniFile(TIniFileX &iniFile)
{
    const TId boxId = Version().BoxID;
    const QString box = QStringLiteral("BoxID");
    iniFile.WriteInteger(box, QStringLiteral("IdNr"), boxId.IdNr);
    iniFile.WriteString(box, QStringLiteral("Vers"), VersToChar(boxId.Vers));
    iniFile.WriteInteger(box, QStringLiteral("Rev"), boxId.Revis);
    iniFile.WriteInteger(box, QStringLiteral("SN"), boxId.SNr);
    const TId sensorId = SensorID(snMain);
    const QString sensor = QStringLiteral("SensorID");
    // The sensor keys repeat the box keys with a leading S, apart from their own section.
    iniFile.WriteInteger(sensor, QStringLiteral("SIdNr"), sensorId.IdNr);
    iniFile.WriteString(sensor, QStringLiteral("SVers"), VersToChar(sensorId.Vers));
    iniFile.WriteInteger(sensor, QStringLiteral("SRev"), sensorId.Revis);
    iniFile.WriteInteger(sensor, QStringLiteral("SSN"), sensorId.SNr);
    TAverageModel::FillIniFile(iniFile);
}
