#pragma once

#include "box/drivers/Sensor.AutoSim.h"
#include "box/drivers/Sensor.System.h"

#include <cstdint>
#include <memory>
#include <vector>

#include <QString>

class TRegNode;
class TSensorMess;
template <class T>
class TRegItem;

// The driver of the simulated box: the interfaces of a real box without hardware. Version, status,
// configuration and calibration come from settings under HKCU "Software\Quarnetix\Morvellant\Sim",
// read at creation and written back when the driver is freed. The thresholds, limits and times are those
// of its standard's rule (from the program's lookup, as the program rates its measurements) until a
// window sends others. Measurements play a force profile in real time, once per ticker cycle
// (OnlineTicker): the force rises over the threshold, the run ends after its duration, after its idle
// time or with the profile, and the peak force is the result.
//
// Continuous measurement (cmLong) holds steady forces instead, as a calibration rig does: the setting
// "Dauerkraft" lists them in the box's digits, separated by ';' (by default 0, 100, 250 and 500 N), each
// held for "Dauerschritt" milliseconds and the last one until the measurement ends; an empty
// "Dauerkraft" (or a downloaded force array) plays the profile as a measurement does. A step lasts a
// minute by default: a tester reads the force, types the reference value, waits until both are steady
// and enters the pair while the step holds.
//
// The profile is the setting "Verlauf" when it names an embedded profile, else "EN81" for the lift
// standards and "VERLAUF1" for all others; a "Verlauf" naming no embedded profile is logged and the
// standard's profile plays. A force array downloaded through IDownload is played by every simulated box
// instead of its profile until cmErase or the end of the program.
//
// Threads as for every driver: the ticker runs OnlineTicker, the windows' tasks the interfaces, both
// under the sensor service's slot login.
class TSensorSim : public TSensor, public IStraight
{
public:
    TSensorSim(TSensorComm &box, TSensorNum sn, const TDriverSetup &setup);
    ~TSensorSim() override;

    // The program-wide downloaded force array; nullptr when none.
    static std::shared_ptr<const TSamples> DownloadedForce();

    // What the simulated box can do: the Bluetooth configuration window with the newer model's codes,
    // records marked as simulated; it keeps no measurements.
    static TBoxCapabilities ModelDescription();

    void HandleOnline() override;
    bool GetOnline() const override;
    TBoxVersion GetVersion() const override;
    TModus GetMode() const override;
    TStatus GetStatus() const override;
    bool Simulation() const override;
    // Stores the standard, loads its profile and counts one configuration write.
    void SetRichtlinie(TRichtlinie value) override;
    void Command(TAnweisung anweisung) override;

    // IMeasure
    void ShowResult(TValid valid) override;
    TMessung Measure(TMessAnf what) override;

    // IStraight
    TSamples GetData() const override;
    // Vol above 65535 samples or a measuring kind above 255 raise ERangeError.
    TErgebnis MeasResult() override;
    TResultat MeasValue() const override;

    // IDownload
    void Download(const TSamples &kraft, const TSamples &weg, const TOnLongStep &onStep) override;

    // ISetup
    void RequestVersion() override;

protected:
    TBoxCapabilities Description() const override;
    bool HasFeature(TFeature value) const override;
    void OnlineTicker() override;
    // The settings live in the driver's fields; each access stands for one step of a configuration
    // transaction, except the calibration's capacity, which a box knows without asking. Outside the
    // counting pass calibration points must give a usable calibration spline (ESpline).
    void WriteSetting(TSetting setting, const TSettingValue &value) override;
    TSettingValue ReadSetting(TSetting setting) override;
    // Stand for a configuration access: a real box's delay, then a line in the traffic log.
    void WriteConfig(uint8_t par, uint8_t comp, TKonfTyp typ, const TKonfWert &value) override;
    TKonfWert ReadConfig(uint8_t par, uint8_t comp, TKonfTyp typ) override;

private:
    void BuildSettings();
    void LoadProfile();
    // The limits and times of the standard's rule, as a box configured for the standard keeps them until
    // a window sends others; limits the user's defaults give beyond the box's digits are logged and the
    // box keeps those it has.
    void TakeStandardLimits();
    // The steady forces of "Dauerkraft"; a part that is no number is logged and left out.
    void ParseSteadyForces();
    // The steady force of continuous measurement now.
    int16_t SteadyForce() const;
    void StartRun();
    void PlayStep();
    void EndRun();
    void AutoStep();
    // A configuration step inside a transaction; nothing outside one.
    void WriteStep();
    void ReadStep();
    // Stores a setting in its field.
    void StoreSetting(TSetting setting, const TSettingValue &value);
    // The value of a setting's field.
    TSettingValue StoredSetting(TSetting setting) const;

    TBoxVersion FVersion;
    TId FSensorID;
    TModus FModus = smOff;
    TModus FNextModus = smOff;
    TModus FlastModus = smOff;
    int FMessart = 0;
    uint32_t FMessartTimer = 0;
    std::unique_ptr<TAutoSim> FAutoSequ;
    int16_t FCurForce = 0;
    int16_t FMaxForce = 0;
    TValid FValid = fUndef;
    int FRunCount = 0;
    int FRunEmpty = 0;
    std::unique_ptr<TRegNode> FRegNode;
    TDatum FCalDate;
    uint8_t FCalTime = 0;
    uint8_t FRate = 0;
    double FSampleRate = 0;
    uint8_t FGain = 0;
    int16_t FStiffness = 0;
    TLimits FLimits;
    TTimes FTimes;
    TCalib FCalib;
    uint32_t FLastMeasTime = 0;
    QString FVerlaufsName;
    QString FSteadyText;
    int FSteadyStepMs = 0;
    std::vector<int16_t> FSteadyForces;
    uint32_t FRunStart = 0;
    std::unique_ptr<TSensorMess> FVerlauf;
    int FVerlaufPos = 0;
};
