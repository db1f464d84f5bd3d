#pragma once

#include "box/drivers/Sensor.API.h"
#include "box/drivers/Sensor.Settings.h"
#include "box/drivers/Sensor.Setup.h"
#include "box/protocol/Sensor.Logger.h"
#include "foundation/base/ClassesX.IntObject.h"

#include <memory>
#include <mutex>
#include <optional>

class TSensorComm;

// The base of every box driver: the ISensor answers that no model changes, the configuration
// transaction of ISetup, the cancel of a running measurement and the hand-off of live values to the
// main thread. It offers the capabilities that every model has (IMeasure, IDownload, ISetup with ICalib)
// and implements their settings once: each setter and getter hands its setting (Sensor.Settings.h) to the
// model's WriteSetting or ReadSetting, so a model writes one switch instead of a getter and setter each.
// A model implements those two hooks and the operations (Measure, ShowResult, Download), creates its
// parameter object (FParam) in its constructor and offers its further capabilities there with Offer.
//
// One driver per box slot, owned by the slot; created and freed by the slot's driver factory. The
// driver has no lock of its own: the sensor service's slot login and the conversation's channel lock
// serialise the callers. The slot's ticker thread runs HandleOnline, HandleOffline and HandleTracking;
// the box windows' threads call the interfaces.
class TSensor : public TNoRefCountIntObject, public ISensor, public IMeasure, public IDownload, public ISetup
{
public:
    // Binds the conversation's online, offline and tracking events to this driver. A setup without the
    // standards' lookup raises EMorvellant.
    TSensor(TSensorComm &box, TSensorNum sn, const TDriverSetup &setup);
    // Unbinds the events and takes the conversation offline; no driver handler runs afterwards.
    ~TSensor() override;

    // The model's name in the box-model table ("OTR2", "OT3", "Sim").
    QString Name() const;
    TBoxType SensorType() const { return FSensorType; }

    // The conversation's online event: the last mode becomes smOff.
    virtual void HandleOnline();
    virtual void HandleOffline();

    // ISensor
    TSensorNum GetNum() const override;
    bool GetOnline() const override;
    QString GetDeviceIdent() const override;
    TBoxVersion GetVersion() const override;
    TModus GetMode() const override;
    TModus GetLastMode() const override;
    TStatus GetStatus() const override;
    const TSensorParam &GetParam() const override;
    void SetRawMode(bool value) override;
    bool GetRawMode() const override;
    void SetOnMeasure(TOnMeasure handler) override;
    void SetOnConfig(TOnConfig handler) override;
    // The model's Description with the features that HasFeature grants.
    TBoxCapabilities Capabilities() const override;
    bool HasRichtlinie(TRichtlinie value) const override;
    // The mode's text; in smThreshold, smResult and smService "Bereit (<mode>)".
    QString StatusStr() const override;
    void FillTestIDs() override;
    bool Simulation() const override;
    bool IsInConfig() const override;
    TRichtlinie GetRichtlinie() override;
    void CancelMode() override;
    TRomStatus RomStatus() override;
    void OpenMeasure() override;
    void CloseMeasure() override;
    // Logs the command and opens the next measurement for one cancel. Models call it first.
    void Command(TAnweisung anweisung) override;

    // IMeasure, ICalib and ISetup: the settings, each one access through the model's hooks
    void SetMessart(int value) final { Write<setMessart>(value); }
    int GetMessart() final { return Read<setMessart>(); }
    void SetReihung(TReihung value) final { Write<setReihung>(value); }
    TReihung GetReihung() final { return Read<setReihung>(); }
    bool MemoryFull() final { return Read<setMemoryFull>(); }
    TMessIndex MeasIndex() final { return Read<setMeasIndex>(); }
    bool Has5Points() final { return Read<setHas5Points>(); }
    int GetPointCount() final { return Read<setPointCount>(); }
    void SetCalib(const TCalib &calib) final { Write<setCalib>(calib); }
    TCalib GetCalib() final { return Read<setCalib>(); }
    void SetCalDate(const TDatum &value) final { Write<setCalDate>(value); }
    TDatum GetCalDate() final { return Read<setCalDate>(); }
    void SetCalTime(uint8_t value) final { Write<setCalTime>(value); }
    uint8_t GetCalTime() final { return Read<setCalTime>(); }
    void SetLimits(const TLimits &limits) final { Write<setLimits>(limits); }
    TLimits GetLimits() final { return Read<setLimits>(); }
    void SetTimings(const TTimes &times) final { Write<setTimings>(times); }
    TTimes GetTimings() final { return Read<setTimings>(); }
    void SetBoxID(const TId &boxID) final { Write<setBoxID>(boxID); }
    void SetSensorID(const TId &sensorID) final { Write<setSensorID>(sensorID); }
    TId GetSensorID() final { return Read<setSensorID>(); }
    void SetMessKonfig(const TMessKonfig &value) final { Write<setMessKonfig>(value); }
    TMessKonfig GetMessKonfig() final { return Read<setMessKonfig>(); }
    void SetStiffness(int16_t value) final { Write<setStiffness>(value); }
    int16_t GetStiffness() final { return Read<setStiffness>(); }
    int16_t GetPreload() final { return Read<setPreload>(); }

    // ISetup: the configuration transaction
    void PrepareConfig() override;
    void BeginSetConfig(bool persistent) override;
    void EndSetConfig() override;
    void BeginGetConfig() override;
    void EndGetConfig() override;
    void EndConfig() override;
    int ConfigCount() const override;
    void SetRichtlinie(TRichtlinie value) override;
    void SetConfig(uint8_t par, uint8_t comp, TKonfTyp typ, int32_t value) override;
    int32_t GetConfig(uint8_t par, uint8_t comp, TKonfTyp typ) override;
    void SetConfigBytes(uint8_t par, uint8_t comp, const QByteArray &value) override;
    QByteArray GetConfigBytes(uint8_t par, uint8_t comp) override;

    // The counting pass of a transaction is running: configuration operations only count.
    bool ConfigPreparing() const { return FConfigPrepare; }
    // Writes go to the box's working memory only (opSetzen instead of opSchreiben).
    bool ConfigSetOnly() const { return FConfigSetOnly; }

protected:
    const TDriverInterfaces &Interfaces() const override { return FInterfaces; }
    // Offers a further capability of the model, implemented by the model itself.
    template <DriverInterface I>
    void Offer(I *face)
    {
        std::get<I *>(FInterfaces) = face;
    }

    // What every box of the model can do, as the driver factory answers for a box not yet online; the
    // base: the codes of its parameter object's model and nothing more.
    virtual TBoxCapabilities Description() const;
    // Whether the box's firmware offers the feature; the base offers none.
    virtual bool HasFeature(TFeature value) const;
    // One simulation or polling step of the model, once per ticker cycle while the box is online.
    virtual void OnlineTicker();
    // The model's side of the settings: stores or reads one setting the model's way, and where that is
    // a configuration access of the box, as a step of the configuration transaction. TSensor hands over
    // only the settings of that direction (TSetting), each with a value of its type (SettingOf).
    virtual void WriteSetting(TSetting setting, const TSettingValue &value) = 0;
    virtual TSettingValue ReadSetting(TSetting setting) = 0;
    // What a model's hook raises for a setting it has no case for: a fault of the driver, not of the box.
    [[noreturn]] void UnknownSetting(TSetting setting) const;
    // One configuration access on the box, with the model's own job.
    virtual void WriteConfig(uint8_t par, uint8_t comp, TKonfTyp typ, const TKonfWert &value) = 0;
    virtual TKonfWert ReadConfig(uint8_t par, uint8_t comp, TKonfTyp typ) = 0;

    // The conversation's tracking event: records the mode, runs OnlineTicker inside a status login of
    // the traffic log and logs the new mode.
    void HandleTracking();
    // In the counting pass: counts one step and answers false (the caller does nothing more).
    // Otherwise answers true; the caller performs the step and then calls ConfigStep.
    bool ConfigCounted();
    void ConfigStep();
    // Hands a live value to the OnMeasure handler on the main thread without waiting.
    void DoOnMeasure(int messwert, int rohwert);
    // The family of the standard in force (FRichtlinie).
    TBoxStandardFamily StandardFamily() const { return FStandards.Family(FRichtlinie); }
    // The limits of the standard in force at the sample rate; none where the lookup does not know them.
    std::optional<TBoxLimits> StandardLimits(double sampleRate) const;

    TSensorNum FSn;
    TSensorComm &FBox;
    TModus FLastMode = smOff;
    bool FAborted = false;
    TBoxType FSensorType = btNone;
    std::unique_ptr<TSensorParam> FParam;
    TRichtlinie FRichtlinie = richtKein;
    int FConfigCount = 0;
    int FConfigStep = 0;
    bool FConfigPrepare = false;
    bool FIsInConfig = false;
    bool FConfigSetOnly = false;

private:
    template <TSetting S>
    void Write(const TSettingType<S> &value)
    {
        WriteSetting(S, SettingValue<S>(value));
    }
    template <TSetting S>
    TSettingType<S> Read()
    {
        return SettingOf<S>(ReadSetting(S));
    }

    TDriverInterfaces FInterfaces;
    TBoxStandardLookup FStandards;
    // The OnMeasure handler lives apart from the driver, so that a queued call that reaches the main
    // thread after the driver is gone finds it cleared instead of a freed driver.
    struct TMeasureEvent
    {
        std::mutex Lock;
        TOnMeasure Handler;
    };
    std::shared_ptr<TMeasureEvent> FOnMeasure = std::make_shared<TMeasureEvent>();
    std::mutex FOnConfigLock;
    TOnConfig FOnConfig;
};
