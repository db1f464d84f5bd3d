#pragma once

#include "foundation/base/ClassesX.EnumFilters.h"
#include "foundation/base/ClassesX.Enums.h"
#include "foundation/logging/Logging.Build.h"
#include "foundation/logging/Logging.Configuration.h"
#include "foundation/logging/Logging.HandlerOf.h"

#include <QString>

#include <atomic>
#include <memory>
#include <vector>

// Starting, stopping and asking for the log of one protocol. Each protocol has one factory object (its
// Instance()); the log window and the automatic logging hold it as a TLogFactory. The generic factories
// below do the work; a protocol's factory only answers what they ask: its handler, header texts, file
// names, display properties and the names and texts of its log types, switches and sections.
//
// Factories run on the main thread. A started log then runs its own provider thread.

// Where a log goes: the remote log viewer, a tagged log file (".dat") or a text log file (".txt").
MORV_ENUM(TLogTarget, targNetwork, targLogFile, targTextFile);

// The prefix filter for names a user types by hand (registry values): letter case does not count.
class TEnumFilterPrefixAnyCase : public TEnumFilterPrefix
{
public:
    TEnumFindOptions Options() const override { return {efoDefaultEmpty}; }
};
using TLogTargetStrings = TEnumStrings<TLogTarget, TEnumFilterPrefixAnyCase>;

class TLogFactory
{
public:
    virtual ~TLogFactory();

    // The name of the logger, the caption of the log window.
    virtual QString HandlerName() const = 0;
    // Starts the protocol's log towards target, replacing a running one; newFile starts a log file anew
    // instead of continuing it. A failure (a file that cannot be opened) propagates and leaves the
    // protocol without a log.
    virtual void CreateLog(TLogTarget target, bool newFile) = 0;
    // Stops and frees the log the factory started; nothing without one.
    virtual void CloseLog() = 0;
    // Whether the protocol has the log this factory started.
    virtual bool ActiveLog() const = 0;
};

// The names of a protocol's log: the logger, the folder of its files and the two file names.
struct TLogFileNames
{
    QString Name;
    QString Folder;
    QString TagFile;
    QString TextFile;
};

struct TLogHeaderTexts
{
    QString Title;
    QString Description;
    TTimeFormat TimeFormat = tfNone;
};

// The viewer's panels: that of the switches (or log types) and that of the sections.
struct TLogPanelNames
{
    QString PanelName;
    QString FlagsName;
};

// A rule of a viewer's panel: choosing a master key brings its slaves; detail slaves are detail lines.
template <class TSet>
struct TSubKeys
{
    TSet Masters;
    TSet Slaves;
    bool IsDetail = false;
};

template <class TSet>
struct TKeyDefaults
{
    TSet Init;
    std::vector<TSubKeys<TSet>> Sub;
};

// The builder of a log on the adapter of its target: the remote adapter named after the logger, or a
// file adapter on the folder joined with the file name; text lines for the text file, raw items else.
std::unique_ptr<TLogBuild> CreateLogBuilder(TLogTarget target, bool newFile, const TLogFileNames &names);

// The variable in which a protocol keeps its current handler; the protocol's logging code asks it and
// logs only while it holds an enabled handler. Any thread may ask; a handler taken out stays alive while
// the caller holds it.
template <class THandlerType>
class TLogHandlerVar
{
public:
    using THandler = THandlerType;

    // The handler replaced goes here, so that it closes its output before a new log opens the same file.
    static void SetHandler(std::shared_ptr<THandler> handler)
    {
        std::shared_ptr<THandler> old = Var().exchange(std::move(handler));
        old.reset();
    }
    static std::shared_ptr<THandler> Handler() { return Var().load(); }

private:
    static std::atomic<std::shared_ptr<THandler>> &Var()
    {
        static std::atomic<std::shared_ptr<THandler>> handler;
        return handler;
    }
};

// The generic factory over the log-type enumeration TType. TVar is the protocol's handler variable
// (SetHandler, Handler and the handler class THandler, a TLogHandlerOf<TType>).
template <class TType, class TVar>
class TLogFactoryOf : public TLogFactory
{
public:
    using TSet = TEnumSetOf<TType>;
    using THandler = typename TVar::THandler;

    void CreateLog(TLogTarget target, bool newFile) override
    {
        const TLogFileNames names = GetLogNames();
        FLoggerName = names.Name;
        std::unique_ptr<TLogBuild> builder = CreateLogBuilder(target, newFile, names);
        THandler &handler = CreateHandler(std::move(builder));
        FHolder = true;
        try {
            CreateConfig(handler);
            handler.Header.Name = FLoggerName;
            const TLogHeaderTexts texts = GetHeaderTexts();
            handler.Header.Title = texts.Title;
            handler.Header.Description = texts.Description;
            handler.SetTimeFormat(texts.TimeFormat);
            TLogFamilyOf<TType>::Instance().AddDumpFormats(GetDumpFormats());
            TLogFamilyOf<TType>::Instance().AddListFormats(GetListFormats());
            handler.Open();
        } catch (...) {
            // A log that could not open must not look active.
            CloseLog();
            throw;
        }
    }
    void CloseLog() override
    {
        if (!FHolder)
            return;
        TVar::SetHandler(nullptr);
        FHolder = false;
    }
    bool ActiveLog() const override { return FHolder && TVar::Handler(); }

    // The logger name of the last log started; empty before.
    const QString &LoggerName() const { return FLoggerName; }

protected:
    // Creates the protocol's handler on builder and makes it the protocol's current handler.
    virtual THandler &CreateHandler(std::unique_ptr<TLogBuild> builder)
    {
        auto handler = std::make_shared<THandler>(std::move(builder));
        THandler &result = *handler;
        TVar::SetHandler(std::move(handler));
        return result;
    }
    virtual void CreateConfig(THandler &handler)
    {
        TLogConfig &config = TLogConfig::Create(handler, mtStandard, GetPanelNames().PanelName);
        ConfigureProps(config);
        const TKeyDefaults<TSet> types = GetTypeDefaults();
        config.InitKeys(types.Init);
        for (const TSubKeys<TSet> &sub : types.Sub)
            config.AddSubKeys(sub.Masters, sub.Slaves, sub.IsDetail);
    }

    virtual TLogHeaderTexts GetHeaderTexts() const = 0;
    virtual TBuilderProps GetBuilderDefaults() const = 0;
    virtual TLogFileNames GetLogNames() const = 0;
    virtual TViewProps GetViewDefaults() const = 0;
    virtual TLogPanelNames GetPanelNames() const { return {}; }
    virtual TDumpFormats GetDumpFormats() const { return {}; }
    virtual TListFormats GetListFormats() const { return {}; }
    virtual TKeyDefaults<TSet> GetTypeDefaults() const { return {}; }
    virtual void RenameTypes(TLogConfig &) const {}
    virtual void AddTypeTexts(TLogConfig &) const {}

    void ConfigureProps(TLogConfig &config) const
    {
        AddTypeTexts(config);
        RenameTypes(config);
        config.SetViewProps(GetViewDefaults());
        config.SetBuilderProps(GetBuilderDefaults());
        config.ConfigBuilder();
    }

private:
    bool FHolder = false;
    QString FLoggerName;
};

// The factory of a log whose viewer offers switches, each standing for a set of log types.
template <class TType, class TSwitch, class TVar>
class TLogFactorySwitchOf : public TLogFactoryOf<TType, TVar>
{
public:
    using typename TLogFactoryOf<TType, TVar>::TSet;
    using typename TLogFactoryOf<TType, TVar>::THandler;
    using TSwitches = TEnumSetOf<TSwitch>;

protected:
    void CreateConfig(THandler &handler) override
    {
        TLogConfig &config = TLogConfig::Create(handler, mtSwitches, this->GetPanelNames().PanelName);
        this->ConfigureProps(config);
        ConfigureSwitches(config);
    }

    virtual TKeyDefaults<TSwitches> GetSwitchDefaults() const { return {}; }
    virtual void AddSwitchTexts(TLogConfig &) const {}
    // One set of log types per switch value, in the order of the switches.
    virtual std::vector<TSet> GetSwitchInTypes() const = 0;

    void ConfigureSwitches(TLogConfig &config) const
    {
        AddSwitchTexts(config);
        const TKeyDefaults<TSwitches> switches = GetSwitchDefaults();
        config.InitKeys(switches.Init);
        for (const TSubKeys<TSwitches> &sub : switches.Sub)
            config.AddSubKeys(sub.Masters, sub.Slaves, sub.IsDetail);
        config.SwitchToType<TSwitch>(GetSwitchInTypes());
    }
};

// The factory of a log whose viewer offers switches and, in a second panel, sections (TLogin).
template <class TType, class TSwitch, class TLogin, class TVar>
class TLogFactorySectionOf : public TLogFactorySwitchOf<TType, TSwitch, TVar>
{
public:
    using typename TLogFactorySwitchOf<TType, TSwitch, TVar>::THandler;
    using TFlags = TEnumSetOf<TLogin>;

protected:
    void CreateConfig(THandler &handler) override
    {
        const TLogPanelNames panels = this->GetPanelNames();
        TLogConfig &config = TLogConfig::Create(handler, mtSections, panels.PanelName);
        config.SetFlagsName(panels.FlagsName);
        this->ConfigureProps(config);
        this->ConfigureSwitches(config);
        AddFlagTexts(config);
        const TKeyDefaults<TFlags> flags = GetFlagDefaults();
        config.InitFlags(flags.Init);
        for (const TSubKeys<TFlags> &sub : flags.Sub)
            config.AddSubFlags(sub.Masters, sub.Slaves);
    }

    virtual TKeyDefaults<TFlags> GetFlagDefaults() const { return {}; }
    virtual void AddFlagTexts(TLogConfig &) const {}
};
