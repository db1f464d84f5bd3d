#pragma once

#include "box/drivers/Sensor.General.h"

#include <functional>
#include <memory>
#include <vector>

class IBoxOptions;
class TOt3Stream;

// The driver of the newer box model (btOT3). Its live measurement is the stream (TOt3Stream), which it
// owns; it reads and writes the box's configuration parameters with jobKonfig2, caches what a
// measurement needs, holds back some writes until the end of a configuration transaction, switches
// the link between the low and the high baud rate, and gives access to the box's Bluetooth name and
// address. Besides the capabilities of every driver it offers IStraight and IConfOT3; the newer box
// keeps no measurements, so there is no IUpload.
//
// Created by the slot's driver factory on the slot's conversation; one per slot. Threads as for every
// driver (TSensor): the ticker runs the conversation's events, the box windows' tasks and command
// thread call the interfaces, all under the sensor service's slot login.
class TSensorOT3 : public TSensorGen, public IStraight, public IConfOT3
{
public:
    // The options keep the sequence numbering of the stream; they are saved when the driver goes.
    TSensorOT3(TSensorComm &box, TSensorNum sn, IBoxOptions &options, const TDriverSetup &setup);
    ~TSensorOT3() override;

    // Refuses a box whose firmware this program does not support (errVers), then reads the sensor's
    // identity.
    void HandleOnline() override;
    void HandleOffline() override;

    // What every box of the newer model can do: the Bluetooth configuration with the newer model's
    // codes; it keeps no measurements, and its records hold none of the details' lines that depend on
    // the box.
    static TBoxCapabilities ModelDescription();

    // ISensor
    bool GetOnline() const override;
    TModus GetMode() const override;
    TStatus GetStatus() const override;
    void SetRawMode(bool value) override;
    bool GetRawMode() const override;
    TRichtlinie GetRichtlinie() override;
    // Switches to the high baud rate for rates above 500 Hz.
    void OpenMeasure() override;
    // Lets a stream run out (at most 600 ms), then switches back to the low baud rate.
    void CloseMeasure() override;
    // cmShutdown disconnects the box (cmDisconnect) and takes the conversation offline.
    void Command(TAnweisung anweisung) override;

    // IMeasure
    // The box shows the rating unless it streams; the rating is kept for live values in any case.
    void ShowResult(TValid valid) override;
    // Live values of the stream; no box conversation.
    TMessung Measure(TMessAnf what) override;

    // IStraight
    TSamples GetData() const override;
    TErgebnis MeasResult() override;
    TResultat MeasValue() const override;

    // IDownload: the force samples replace the box's in every stream until cmErase; weg and onStep
    // are not used.
    void Download(const TSamples &kraft, const TSamples &weg, const TOnLongStep &onStep) override;

    // ISetup
    void BeginSetConfig(bool persistent) override;
    // Sends the writes held back since BeginSetConfig, in call order; the rest stays after a failure.
    void EndSetConfig() override;
    // Drops the writes held back.
    void EndConfig() override;
    void SetRichtlinie(TRichtlinie value) override;

    // IConfOT3
    // The address bytes, the first one most significant; 0 in the counting pass.
    uint64_t GetBlueAddr() override;
    // Written as exactly ten bytes of the box's code page, cut or filled with zero bytes.
    void SetBlueName(const QString &value) override;
    // Empty in the counting pass.
    QString GetBlueName() override;

protected:
    TBoxCapabilities Description() const override;
    bool HasFeature(TFeature value) const override;
    void OnlineTicker() override;
    // The newer box's settings. The measuring kind lives in the driver; for the pulse standards the
    // box's configuration word selects it. Sequence, measurement index, threshold and times live in the
    // stream, nothing of them goes to the box: the threshold must fit 16 bits, and duration, pre-run and
    // idle time count samples in 16 bits, each in 0 to 65535 (ERangeError). The memory is never full:
    // the box keeps no measurements. The calibration is the common write; the box tares unless NoTara,
    // and the preload is kept. The calibration interval lives only in the driver: the box does not store
    // it. A stored preload above 32767 raises ERangeError.
    void WriteSetting(TSetting setting, const TSettingValue &value) override;
    TSettingValue ReadSetting(TSetting setting) override;
    void WriteConfig(uint8_t par, uint8_t comp, TKonfTyp typ, const TKonfWert &value) override;
    TKonfWert ReadConfig(uint8_t par, uint8_t comp, TKonfTyp typ) override;

private:
    enum TValidParam : uint8_t
    {
        valSampleRate,
        valCalDate,
        valCalTime,
        valStiffness,
        valPreload
    };
    // A parameter write held back until the end of a set-configuration transaction.
    struct TParam
    {
        uint8_t Par;
        uint8_t Comp;
        TKonfTyp Typ;
        TKonfWert Value;
    };

    // Reads what a start needs: the taring switch always, the rest once per driver.
    void ReadParams();
    void ReadTaring();
    uint8_t ReadSampleRate();
    // Marks a cached value as known, except in the counting pass.
    void MarkValid(TValidParam param);
    bool IsValid(TValidParam param) const { return (FValidParams & (1u << param)) != 0; }
    bool IsBaudSwitchable() const;
    void SetHighBaud(bool high);
    // The conversation's connect step on every second attempt: asks at the high rate first, so that a
    // box left there is found and told to return to the low rate.
    void ConnectHighBaud();
    // Runs step, then returns to the low baud rate on every way out.
    void EndingAtLowRate(const std::function<void()> &step);
    void Disconnect();
    void SendCommand(TAnweisung anweisung, uint16_t parameter, int length);

    std::unique_ptr<TOt3Stream> FStream;
    IBoxOptions &FOptions;
    TId FSensorID;
    int FMessart = 0;
    TDatum FCalDate;
    uint8_t FCalTime = 12;
    int16_t FStiffness = 0;
    int16_t FPreload = 0;
    bool FHighBaud = false;
    bool FPaging = false;
    std::vector<TParam> FParams;
    unsigned FValidParams = 0;
};
