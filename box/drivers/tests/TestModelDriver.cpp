/*
 * Implements the hooks of the base driver for a few settings. A setting goes through WriteSetting
 * or ReadSetting, which split it into single words for SetConfig and GetConfig; WriteConfig and
 * ReadConfig then turn each word into one exchange with the box. The mode is kept in FMode, which
 * the tracking step refreshes and GetOnline consults.
 */
#include "box/drivers/tests/TestModelDriver.h"

#include "box/conversation/Sensor.Comm.h"

TTestModelDriver::TTestModelDriver(TSensorComm &box, TSensorNum sn, TBoxType type)
    // The test model plays no profile and keeps no measuring kind: every standard is of no family.
    : TSensorGen(box, sn, TDriverSetup{+[](TRichtlinie) { return bsfOther; }, {}})
{
    FSensorType = type;
    FParam = TSensorParam::CreateParam(type);
}

bool TTestModelDriver::GetOnline() const
{
    // Both are needed: the conversation can already be online while no tracking step has fetched a
    // mode yet.
    return FBox.Online() && FMode != smOff;
}

void TTestModelDriver::Command(TAnweisung anweisung)
{
    TSensorGen::Command(anweisung);
    // Counted after the base call, so a command that raises an exception is not included.
    ++Commands;
}

void TTestModelDriver::WriteSetting(TSetting setting, const TSettingValue &value)
{
    switch (setting) {
    case setCalib:
        WriteCalib(SettingOf<setCalib>(value));
        return;
    case setLimits: {
        // Each field has a fixed parameter and index, and ReadSetting must use the same pairs or a
        // value would come back in another field.
        const TLimits &limits = SettingOf<setLimits>(value);
        SetConfig(3, 0, ktWord, limits.Schwellwert);
        SetConfig(3, 1, ktWord, limits.DynSchwelle);
        SetConfig(4, 0, ktWord, limits.Grenze1);
        SetConfig(4, 1, ktWord, limits.Grenze2);
        SetConfig(4, 2, ktWord, limits.Grenze3);
        return;
    }
    case setTimings: {
        const TTimes &times = SettingOf<setTimings>(value);
        SetConfig(5, 0, ktWord, times.Dauer);
        SetConfig(5, 1, ktWord, times.Vorlauf);
        SetConfig(5, 2, ktWord, times.Leerlauf);
        SetConfig(5, 3, ktWord, times.Pulsdauer);
        return;
    }
    case setStiffness:
        SetConfig(16, 1, ktWord, SettingOf<setStiffness>(value));
        return;
    default:
        UnknownSetting(setting);
    }
}

TSettingValue TTestModelDriver::ReadSetting(TSetting setting)
{
    switch (setting) {
    case setCalib:
        return SettingValue<setCalib>(ReadCalib());
    case setLimits: {
        TLimits limits;
        limits.Schwellwert = GetConfig(3, 0, ktWord);
        limits.DynSchwelle = GetConfig(3, 1, ktWord);
        limits.Grenze1 = GetConfig(4, 0, ktWord);
        limits.Grenze2 = GetConfig(4, 1, ktWord);
        limits.Grenze3 = GetConfig(4, 2, ktWord);
        return SettingValue<setLimits>(limits);
    }
    case setTimings: {
        TTimes times;
        times.Dauer = GetConfig(5, 0, ktWord);
        times.Vorlauf = GetConfig(5, 1, ktWord);
        times.Leerlauf = GetConfig(5, 2, ktWord);
        times.Pulsdauer = GetConfig(5, 3, ktWord);
        return SettingValue<setTimings>(times);
    }
    case setStiffness:
        // The word is taken as a signed 16-bit number, so 0xFFFF comes back as -1.
        return SettingValue<setStiffness>(static_cast<int16_t>(GetConfig(16, 1, ktWord)));
    default:
        UnknownSetting(setting);
    }
}

void TTestModelDriver::OnlineTicker()
{
    // Without polling, a tracking step needs no status reply and simply reports ready.
    if (!PollStatus) {
        FMode = smReady;
        return;
    }
    TSegment segment;
    FBox.Conversation(segment, jobStatus, -1);
    FMode = segment.Get<TStatusOTR2>().Modus;
}

void TTestModelDriver::WriteConfig(uint8_t par, uint8_t comp, TKonfTyp typ, const TKonfWert &value)
{
    TSegment segment;
    const int length = BuildConfigWrite(segment, par, comp, typ, value);
    // The operation is chosen at each write, so it follows the transaction that is open at that
    // moment.
    FBox.Conversation(segment, jobKonfig, ConfigSetOnly() ? opSetzen : opSchreiben, length);
}

TKonfWert TTestModelDriver::ReadConfig(uint8_t par, uint8_t comp, TKonfTyp typ)
{
    TSegment segment;
    const int length = BuildConfigRead(segment, par, comp);
    // The segment carries the request out and holds the reply afterwards, from which ConfigValue
    // takes the value.
    FBox.Conversation(segment, jobKonfig, opLesen, length);
    return ConfigValue(segment, typ);
}
