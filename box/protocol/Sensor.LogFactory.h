#pragma once

#include "box/protocol/Sensor.Logger.h"
#include "foundation/logging/Logging.Factory.h"

// The factory of the box traffic log: its viewer offers switches and, in a second panel, the login
// kinds as sections. Without the debug flag debugVollständig the log leaves out the logins, the raw
// bytes, cancelled replies, ticker times and frame details. Main thread only.
class TLogFactorySensor final
    : public TLogFactorySectionOf<TLogType, SensorLog::TLogSwitch, TLoginType, TLogger>
{
public:
    // One per process: every slot's conversation writes into the one traffic log file.
    static TLogFactorySensor &Instance();
    QString HandlerName() const override;

protected:
    void CreateConfig(TLogHandlerSensor &handler) override;
    TLogHeaderTexts GetHeaderTexts() const override;
    TBuilderProps GetBuilderDefaults() const override;
    TLogFileNames GetLogNames() const override;
    TViewProps GetViewDefaults() const override;
    TLogPanelNames GetPanelNames() const override;
    TDumpFormats GetDumpFormats() const override;
    void RenameTypes(TLogConfig &config) const override;
    void AddSwitchTexts(TLogConfig &config) const override;
    TKeyDefaults<SensorLog::TLogSwitches> GetSwitchDefaults() const override;
    std::vector<TLogTypes> GetSwitchInTypes() const override;
    TKeyDefaults<TLogTypeFlags> GetFlagDefaults() const override;
    void AddFlagTexts(TLogConfig &config) const override;
};
