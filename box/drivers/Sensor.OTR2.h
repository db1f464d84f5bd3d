#pragma once

#include "box/drivers/Sensor.General.h"

#include <atomic>
#include <optional>

// The driver of the older box model, for both of its variants (OTR2 and OTR2-2; its model is always
// btOTR2, so Name() gives "OTR2"). The older box runs its measurements itself: it triggers, measures,
// rates and keeps a series of measurements in its memory. The driver maps each operation onto one job of
// the protocol or one parameter of the box's configuration memory (job jobKonfig), with the unit
// conversions of this model, and decides by the firmware build (SoftBuild of the version the
// conversation read) which operations the box knows: an operation the firmware is too old for does
// nothing or gives its neutral value (none where the answer is optional).
//
// Numbers that become bytes or words on the wire are checked: a value that does not fit raises
// ERangeError before anything is sent, instead of reaching the box cut short.
//
// The driver factory creates it on the slot's conversation: TSensorOTR2(box, sn, setup). Threads as for every
// driver: the slot's ticker runs HandleOnline, HandleOffline and the status poll; the box windows'
// tasks and command thread call the interfaces, all under the sensor service's slot login.
class TSensorOTR2 : public TSensorGen, public IUpload, public IDebug
{
public:
    TSensorOTR2(TSensorComm &box, TSensorNum sn, const TDriverSetup &setup);
    // Gives the box back the debug value it had when it came online, when the driver changed it.
    ~TSensorOTR2() override;

    // What every box of the older model can do: keep measurements, the clock and encoder configuration
    // with the older model's codes, every line of the details from the build that brought it.
    static TBoxCapabilities ModelDescription();

    // The firmware build of the connected box.
    uint16_t Build() const;

    // Refuses a firmware major version above 3 (errVers); sets the box clock, reads the box's own debug
    // value and whether it keeps measurements for upload.
    void HandleOnline() override;
    void HandleOffline() override;

    // ISensor
    bool GetOnline() const override;
    TModus GetMode() const override;
    TStatus GetStatus() const override;
    // In smError the box's error text (from build 43) or "Sensor meldet Fehler".
    QString StatusStr() const override;
    // The model's description, the features of the firmware build, and whether the box keeps its
    // measurements (below build 55 always, later unless its save mode says NoSaveAll).
    TBoxCapabilities Capabilities() const override;
    TRomStatus RomStatus() override;
    void SetRichtlinie(TRichtlinie value) override;
    TRichtlinie GetRichtlinie() override;
    // Commands above cmSpline are not sent; cmNewMeas and cmLong first set the test-data generator of
    // the debug flags; after cmShutdown the conversation goes offline.
    void Command(TAnweisung anweisung) override;

    // The counting pass of a configuration transaction changes driver state that the real pass
    // sets again (standard, measuring kind, upload); it is given back when the counting pass ends, so
    // that nothing the box never received stays behind.
    void PrepareConfig() override;
    void BeginSetConfig(bool persistent) override;
    void BeginGetConfig() override;
    void EndConfig() override;

    // IMeasure
    void ShowResult(TValid valid) override;
    // A reply too short for the value asked for raises ESensor errLen.
    TMessung Measure(TMessAnf what) override;

    // IUpload
    // Empty while the box keeps no measurements.
    TSlotMap Map() override;
    // At most 5. Before build 41 always 1; builds 41 to 54 count from the last measurement's index
    // to the oldest one's (by direct access, which may need the firmware's access code).
    int MeasureCount() override;
    int LastMeasIndex(int history) override;
    TErgebnis MeasResult(int index) override;
    // Values the box does not send are 0.
    TResultat MeasValue(int index) override;
    QByteArray Waveform(int index, TWaveForm comp, bool komprim, bool alt, const TOnSetCodec &onSetCodec,
                        const TOnLongStep &onStep) override;
    void Delete(TLoeschObj what, uint8_t nummer) override;

    // IDownload
    void Download(const TSamples &kraft, const TSamples &weg, const TOnLongStep &onStep) override;

    // IConfig
    void Init(TInit init) override;
    void SetClock(const QDateTime &time) override;
    // An invalid date-time when the box clock holds no valid time.
    QDateTime GetClock() override;
    void SetEpromVers(bool sensor, uint16_t value) override;
    uint16_t GetEpromVers(bool sensor) override;
    void SetEditFlags(const TEditFlags &value) override;
    TEditFlags GetEditFlags() override;
    void SetDisplayMux(bool value) override;
    bool GetDisplayMux() override;
    void SetShutdown(const TShutdown &value) override;
    TShutdown GetShutdown() override;
    void SetSaveMode(const TSaveMode &value) override;
    TSaveMode GetSaveMode() override;
    void SetMeasCount(int value) override;
    int GetMeasCount() override;
    void SetCompress(bool value) override;
    bool GetCompress() override;
    void SetRpmScal(double value) override;
    double GetRpmScal() override;
    void SetAdcCal(int reg, int value) override;
    int GetAdcCal(int reg) override;
    void SetSpiOut(bool value, int scale) override;
    TSpiOut GetSpiOut() override;
    void SetDebug(int value) override;
    int GetDebug() override;
    TBoxError GetErrors(int index) override;
    void ClearErrors(int index) override;

    // IDebug
    int ExecutionTime() override;
    // Needs the firmware's access code from the settings (Sensor.AccessCode.h).
    void EnableDirekt() override;
    void EnableStatistics(bool value) override;
    void SetDirect(const TDirekt &direkt) override;
    TDirekt GetDirect(const TAdresse &adresse) override;
    void ProcDirect(const TDirekt &direkt, TOp op) override;
    void SetServiceFlags(int value) override;
    void SetTimesEnable(bool enable, uint8_t mode) override;
    std::optional<TEventTime> GetEventTimes(uint8_t index) override;
    void ClearEventTimes() override;
    TCycleTimes GetCycleTimes() override;
    void ClearCycleTimes() override;
    // Both from build 62.
    std::optional<TBatteryState> GetBatteryState() override;
    std::optional<uint8_t> GetBatteryValue(bool loaded) override;
    void SetBatteryCharge(bool value) override;
    void SetDmsLoad(bool value) override;
    void Battery() override;
    // Written at once to the working memory, outside any configuration transaction.
    void SetTempCompress(bool value) override;

protected:
    TBoxCapabilities Description() const override;
    // By the firmware build.
    bool HasFeature(TFeature value) const override;
    // The status poll of every ticker cycle; reads the battery when the box has just come back.
    void OnlineTicker() override;
    // The older box's settings, each in its parameters of the configuration memory. The measuring kind
    // follows the build and the standard (see WriteMessart). Before build 55 reading the measurement
    // index also reads the index of the oldest stored measurement (ReadTocIndex). Firmware before
    // build 59 loses its calibration date with the points: it is read before and written back after
    // them; calibration date and interval tell a box in smReady so again. The stiffness is 0 to 32767:
    // the box keeps it as a word, and a larger word cannot be read back as a stiffness. Before build 59
    // the preload is read with the calibration job, also in the counting pass, and not counted.
    void WriteSetting(TSetting setting, const TSettingValue &value) override;
    TSettingValue ReadSetting(TSetting setting) override;
    void WriteConfig(uint8_t par, uint8_t comp, TKonfTyp typ, const TKonfWert &value) override;
    TKonfWert ReadConfig(uint8_t par, uint8_t comp, TKonfTyp typ) override;

private:
    // Driver state that the counting pass may change.
    struct TCountedState
    {
        TRichtlinie Richtlinie = richtKein;
        int Messart = 0;
        bool HasUpload = false;
    };

    bool IsPulseStandard() const;
    // The measuring kind within what the build knows; the pulse standards' program-side kinds 10 and
    // 11 go to the box as the firmware's numbers.
    void WriteMessart(int value);
    void WriteKonfig(uint8_t par, uint8_t comp, TKonfTyp typ, const TKonfWert &value, TOp op);
    // A command with a parameter (send length 2).
    void Auftrag(TAnweisung anweisung, uint16_t parameter);
    void SetTestData(bool longMeasurement);
    void ReadBattery();
    // The index of the oldest stored measurement, by direct access; a box that refuses the read gets
    // the firmware's access code first (Sensor.AccessCode.h).
    int ReadTocIndex();
    // After a calibration value: a box in smReady is told so again, except in the counting pass.
    void ReadyAfterCalibration();
    void EndCountingPass();

    TStatusOTR2 FStatus;
    int FMessart = 0;
    uint8_t FBattery = 255;
    int FBoxDebug = 0;
    int FCurBoxDebug = 0;
    // Set on the ticker when the box comes online, read by any thread that asks what the box can do.
    std::atomic<bool> FHasUpload = false;
    // Before build 55: read by MeasIndex, and by MeasureCount when unknown; forgotten when the box
    // comes online and when measurements are deleted.
    std::optional<int> FTocIndex;
    TCountedState FBeforeCounting;
};
