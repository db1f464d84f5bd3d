#pragma once

#include "box/drivers/Sensor.Capabilities.h"
#include "box/protocol/Sensor.Intern.h"
#include "box/protocol/Sensor.Types.h"
#include "foundation/base/Global.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <tuple>

// What the sensor service and the box windows ask of a box driver. ISensor is the driver itself; every
// further interface is a capability that a driver offers or not. A caller asks the driver for one with
// Interface<I>(), which answers nullptr for a capability the driver does not offer; the sensor service
// asks it inside a login at the driver's slot. A capability acts on the driver that handed it out and
// lives as long as that driver. No holder owns or frees a driver through an interface (the destructors
// are protected): the slot owns the driver.
//
// Forces are box units, sixteenths of a newton.
//
// Every operation answers with its result; none fills a record of the caller. The const queries answer
// from what the driver already knows and send nothing. The other getters may ask the box, and inside a
// configuration transaction each is one of its steps: the counting pass only counts it, and what it
// answers there is no reading of the box (a real box's driver gives 0, an empty text or a default
// record).

// A live value of the older box: the force it computed and its raw converter value. Called on the main
// thread; an empty handler clears the event.
using TOnMeasure = std::function<void(int Messwert, int Rohwert)>;
// One configuration step done (1, 2, ...); called on the thread that runs the configuration.
using TOnConfig = std::function<void(int Step)>;

// The curve of a stored measurement.
enum TWaveForm : uint8_t
{
    wfKraft,
    wfWeg
};

// One configuration value of a box: a number for ktByte, ktWord and ktLong, a byte string for ktPoint.
struct TKonfWert
{
    int32_t Zahl = 0;
    QByteArray Bytes;
};

// The slot table of the measurements stored in the box.
struct TSlotMap
{
    TBelegung Belegung;
    // The entries the box sent.
    int Count = 0;
};

// The older box's continuous output of the measured value.
struct TSpiOut
{
    bool Enabled = false;
    // 0 on firmware without a scale.
    int Scale = 0;
};

// The older box's battery.
struct TBatteryState
{
    uint8_t Level = 0;
    // 0 no battery, 1 charging, 2 discharging.
    uint8_t State = 0;
};

class ISensor;
class IMeasure;
class IStraight;
class IUpload;
class IDownload;
class ICalib;
class ISetup;
class IConfig;
class IConfOT3;
class IDebug;

// The name of each driver interface, for the message that a driver does not offer it.
template <class I>
inline constexpr const char *InterfaceName = nullptr;
template <>
inline constexpr const char *InterfaceName<ISensor> = "ISensor";
template <>
inline constexpr const char *InterfaceName<IMeasure> = "IMeasure";
template <>
inline constexpr const char *InterfaceName<IStraight> = "IStraight";
template <>
inline constexpr const char *InterfaceName<IUpload> = "IUpload";
template <>
inline constexpr const char *InterfaceName<IDownload> = "IDownload";
template <>
inline constexpr const char *InterfaceName<ICalib> = "ICalib";
template <>
inline constexpr const char *InterfaceName<ISetup> = "ISetup";
template <>
inline constexpr const char *InterfaceName<IConfig> = "IConfig";
template <>
inline constexpr const char *InterfaceName<IConfOT3> = "IConfOT3";
template <>
inline constexpr const char *InterfaceName<IDebug> = "IDebug";

// One of the ten driver interfaces.
template <class I>
concept DriverInterface = InterfaceName<I>
!= nullptr;

// The interfaces a driver offers, nullptr for each one it does not.
using TDriverInterfaces = std::tuple<ISensor *, IMeasure *, IStraight *, IUpload *, IDownload *, ICalib *,
                                     ISetup *, IConfig *, IConfOT3 *, IDebug *>;

class ISensor
{
public:
    // The driver's interface I, or nullptr when the driver does not offer it.
    template <DriverInterface I>
    I *Interface() const
    {
        return std::get<I *>(Interfaces());
    }

    virtual TSensorNum GetNum() const = 0;
    // The box is connected and reports a mode other than off.
    virtual bool GetOnline() const = 0;
    virtual QString GetDeviceIdent() const = 0;
    virtual TBoxVersion GetVersion() const = 0;
    virtual TModus GetMode() const = 0;
    // The mode before the last status poll.
    virtual TModus GetLastMode() const = 0;
    virtual TStatus GetStatus() const = 0;
    virtual const TSensorParam &GetParam() const = 0;
    // Measure raw converter values instead of calibrated ones.
    virtual void SetRawMode(bool value) = 0;
    virtual bool GetRawMode() const = 0;
    virtual void SetOnMeasure(TOnMeasure handler) = 0;
    virtual void SetOnConfig(TOnConfig handler) = 0;
    // What the box can do; the windows ask nothing else of it.
    virtual TBoxCapabilities Capabilities() const = 0;
    virtual bool HasRichtlinie(TRichtlinie value) const = 0;
    virtual QString StatusStr() const = 0;
    virtual void FillTestIDs() = 0;
    virtual bool Simulation() const = 0;
    virtual bool IsInConfig() const = 0;
    virtual TRichtlinie GetRichtlinie() = 0;
    // Cancels a running measurement, at most once per measurement.
    virtual void CancelMode() = 0;
    virtual TRomStatus RomStatus() = 0;
    virtual void OpenMeasure() = 0;
    virtual void CloseMeasure() = 0;
    virtual void Command(TAnweisung anweisung) = 0;

protected:
    ~ISensor() = default;
    // The table behind Interface; ISensor's own entry is the driver.
    virtual const TDriverInterfaces &Interfaces() const = 0;
};

// Live measuring.
class IMeasure
{
public:
    virtual void SetMessart(int value) = 0;
    virtual int GetMessart() = 0;
    virtual void SetReihung(TReihung value) = 0;
    virtual TReihung GetReihung() = 0;
    // The box shows the rating.
    virtual void ShowResult(TValid valid) = 0;
    // One live reading.
    virtual TMessung Measure(TMessAnf what) = 0;
    virtual bool MemoryFull() = 0;
    virtual TMessIndex MeasIndex() = 0;

protected:
    ~IMeasure() = default;
};

// A measurement that the driver keeps itself (the samples of the last run).
class IStraight
{
public:
    virtual TSamples GetData() const = 0;
    virtual TErgebnis MeasResult() = 0;
    // The peak force of the last run as the first value; the driver keeps no other.
    virtual TResultat MeasValue() const = 0;

protected:
    ~IStraight() = default;
};

// Measurements stored in the box.
class IUpload
{
public:
    virtual TSlotMap Map() = 0;
    virtual int MeasureCount() = 0;
    virtual int LastMeasIndex(int history) = 0;
    virtual TErgebnis MeasResult(int index) = 0;
    virtual TResultat MeasValue(int index) = 0;
    // One curve as raw, possibly compressed, bytes.
    virtual QByteArray Waveform(int index, TWaveForm comp, bool komprim, bool alt,
                                const TOnSetCodec &onSetCodec, const TOnLongStep &onStep) = 0;
    virtual void Delete(TLoeschObj what, uint8_t nummer) = 0;

protected:
    ~IUpload() = default;
};

// Test samples written into the box for firmware tests.
class IDownload
{
public:
    virtual void Download(const TSamples &kraft, const TSamples &weg, const TOnLongStep &onStep) = 0;

protected:
    ~IDownload() = default;
};

class ICalib
{
public:
    // The box takes five calibration points instead of three.
    virtual bool Has5Points() = 0;
    virtual int GetPointCount() = 0;
    virtual void SetCalib(const TCalib &calib) = 0;
    virtual TCalib GetCalib() = 0;
    virtual void SetCalDate(const TDatum &value) = 0;
    virtual TDatum GetCalDate() = 0;
    // The calibration interval.
    virtual void SetCalTime(uint8_t value) = 0;
    virtual uint8_t GetCalTime() = 0;

protected:
    ~ICalib() = default;
};

// The box's configuration. Every access goes through the configuration transaction: PrepareConfig, the
// whole sequence once as a counting pass (nothing is sent), ConfigCount, BeginSetConfig or
// BeginGetConfig, the sequence again with OnConfig after each step, EndSetConfig or EndGetConfig, and
// EndConfig on every exit path. The measuring kind and the sequence of a transaction are set and read
// through IMeasure, which every driver offers beside ISetup.
class ISetup : public ICalib
{
public:
    virtual void PrepareConfig() = 0;
    // Persistent false: the writes go to the box's working memory only.
    virtual void BeginSetConfig(bool persistent) = 0;
    virtual void EndSetConfig() = 0;
    virtual void BeginGetConfig() = 0;
    virtual void EndGetConfig() = 0;
    virtual void EndConfig() = 0;
    virtual int ConfigCount() const = 0;
    virtual void RequestVersion() = 0;
    virtual void SetRichtlinie(TRichtlinie value) = 0;
    virtual void SetLimits(const TLimits &limits) = 0;
    virtual TLimits GetLimits() = 0;
    virtual void SetTimings(const TTimes &times) = 0;
    virtual TTimes GetTimings() = 0;
    virtual void SetBoxID(const TId &boxID) = 0;
    virtual void SetSensorID(const TId &sensorID) = 0;
    virtual TId GetSensorID() = 0;
    virtual void SetMessKonfig(const TMessKonfig &value) = 0;
    virtual TMessKonfig GetMessKonfig() = 0;
    virtual void SetStiffness(int16_t value) = 0;
    virtual int16_t GetStiffness() = 0;
    virtual int16_t GetPreload() = 0;
    // One raw configuration parameter (the firmware debugger's watch lists). The numeric types take
    // and give the number; a value that does not fit its type raises the range error.
    virtual void SetConfig(uint8_t par, uint8_t comp, TKonfTyp typ, int32_t value) = 0;
    virtual int32_t GetConfig(uint8_t par, uint8_t comp, TKonfTyp typ) = 0;
    // A ktPoint parameter: a byte string; empty when read in the counting pass.
    virtual void SetConfigBytes(uint8_t par, uint8_t comp, const QByteArray &value) = 0;
    virtual QByteArray GetConfigBytes(uint8_t par, uint8_t comp) = 0;

protected:
    ~ISetup() = default;
};

// The older model's own settings. Each is a step of the configuration transaction of the driver's ISetup.
class IConfig
{
public:
    virtual void Init(TInit init) = 0;
    virtual void SetClock(const QDateTime &time) = 0;
    virtual QDateTime GetClock() = 0;
    virtual void SetEpromVers(bool sensor, uint16_t value) = 0;
    virtual uint16_t GetEpromVers(bool sensor) = 0;
    virtual void SetEditFlags(const TEditFlags &value) = 0;
    virtual TEditFlags GetEditFlags() = 0;
    virtual void SetDisplayMux(bool value) = 0;
    virtual bool GetDisplayMux() = 0;
    virtual void SetShutdown(const TShutdown &value) = 0;
    virtual TShutdown GetShutdown() = 0;
    virtual void SetSaveMode(const TSaveMode &value) = 0;
    virtual TSaveMode GetSaveMode() = 0;
    virtual void SetMeasCount(int value) = 0;
    virtual int GetMeasCount() = 0;
    virtual void SetCompress(bool value) = 0;
    virtual bool GetCompress() = 0;
    virtual void SetRpmScal(double value) = 0;
    virtual double GetRpmScal() = 0;
    virtual void SetAdcCal(int reg, int value) = 0;
    virtual int GetAdcCal(int reg) = 0;
    virtual void SetSpiOut(bool value, int scale) = 0;
    virtual TSpiOut GetSpiOut() = 0;
    virtual void SetDebug(int value) = 0;
    virtual int GetDebug() = 0;
    virtual TBoxError GetErrors(int index) = 0;
    virtual void ClearErrors(int index) = 0;

protected:
    ~IConfig() = default;
};

// The newer model's own settings. Each is a step of the configuration transaction of the driver's ISetup.
class IConfOT3
{
public:
    virtual uint64_t GetBlueAddr() = 0;
    virtual void SetBlueName(const QString &value) = 0;
    virtual QString GetBlueName() = 0;

protected:
    ~IConfOT3() = default;
};

// The firmware debugger's access to the older model.
class IDebug : public IConfig
{
public:
    virtual int ExecutionTime() = 0;
    virtual void EnableDirekt() = 0;
    virtual void EnableStatistics(bool value) = 0;
    virtual void SetDirect(const TDirekt &direkt) = 0;
    // The memory at the address, with the address the box answered for.
    virtual TDirekt GetDirect(const TAdresse &adresse) = 0;
    virtual void ProcDirect(const TDirekt &direkt, TOp op) = 0;
    virtual void SetServiceFlags(int value) = 0;
    virtual void SetTimesEnable(bool enable, uint8_t mode) = 0;
    // None when the box keeps no entry at the index.
    virtual std::optional<TEventTime> GetEventTimes(uint8_t index) = 0;
    virtual void ClearEventTimes() = 0;
    virtual TCycleTimes GetCycleTimes() = 0;
    virtual void ClearCycleTimes() = 0;
    // None on firmware that cannot tell.
    virtual std::optional<TBatteryState> GetBatteryState() = 0;
    // The battery read with or without load; none on firmware that cannot tell.
    virtual std::optional<uint8_t> GetBatteryValue(bool loaded) = 0;
    virtual void SetBatteryCharge(bool value) = 0;
    virtual void SetDmsLoad(bool value) = 0;
    virtual void Battery() = 0;
    virtual void SetTempCompress(bool value) = 0;

protected:
    ~IDebug() = default;
};
