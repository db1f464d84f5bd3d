#pragma once

#include "foundation/logging/DDE.Logger.h"
#include "foundation/logging/Data.Logger.h"
#include "foundation/logging/Logging.Factory.h"
#include "foundation/logging/Logging.FileLog.h"
#include "foundation/logging/Remote.Logging.h"

// The factories of the protocol logs the foundation knows: the XML files, the DDE traffic, the result
// database and the remote control. Their files lie in the common data folder. Each factory is one per
// process (Instance): it stands for one log file, which every part of the process writes into and whose
// switches are stored once in the registry. Main thread only.

class TLogFactoryFile final : public TLogFactorySwitchOf<TSaxStep, TLogSwitch, TLogVarFile>
{
public:
    static TLogFactoryFile &Instance();
    QString HandlerName() const override;

protected:
    TLogHeaderTexts GetHeaderTexts() const override;
    TBuilderProps GetBuilderDefaults() const override;
    TLogFileNames GetLogNames() const override;
    TViewProps GetViewDefaults() const override;
    void AddSwitchTexts(TLogConfig &config) const override;
    std::vector<TSaxSteps> GetSwitchInTypes() const override;
};

class TLogFactoryDDE final : public TLogFactorySwitchOf<DdeLog::TLogType, DdeLog::TLogSwitch, DdeLog::TLogVar>
{
public:
    static TLogFactoryDDE &Instance();
    QString HandlerName() const override;

protected:
    TLogHeaderTexts GetHeaderTexts() const override;
    TBuilderProps GetBuilderDefaults() const override;
    TLogFileNames GetLogNames() const override;
    TViewProps GetViewDefaults() const override;
    void RenameTypes(TLogConfig &config) const override;
    std::vector<DdeLog::TLogTypes> GetSwitchInTypes() const override;
};

// The database log's handler watches the connection the program hands the log when the result
// database connects (SetAdoLogConnection), and its console entries go under ltdConsole.
class TLogFactoryData final : public TAdoLogFactory<TLogTypeDB, DataLog::TLogVar>
{
public:
    static TLogFactoryData &Instance();
    QString HandlerName() const override;

protected:
    TAdoLogHandler &CreateHandler(std::unique_ptr<TLogBuild> builder) override;
    TLogHeaderTexts GetHeaderTexts() const override;
    TBuilderProps GetBuilderDefaults() const override;
    TLogFileNames GetLogNames() const override;
    TViewProps GetViewDefaults() const override;
    TKeyDefaults<TLogTypesDB> GetTypeDefaults() const override;
};

// The remote control's log also records the exceptions the program meets while it runs.
class TLogFactoryRemote final : public TLogFactoryOf<RemoteLog::TLogRemote, RemoteLog::TLogVar>
{
public:
    static TLogFactoryRemote &Instance();
    QString HandlerName() const override;

protected:
    RemoteLog::TLogHandlerRemote &CreateHandler(std::unique_ptr<TLogBuild> builder) override;
    TLogHeaderTexts GetHeaderTexts() const override;
    TBuilderProps GetBuilderDefaults() const override;
    TLogFileNames GetLogNames() const override;
    TViewProps GetViewDefaults() const override;
    TKeyDefaults<RemoteLog::TLogTypes> GetTypeDefaults() const override;
};
