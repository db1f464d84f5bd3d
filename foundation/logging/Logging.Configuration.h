#pragma once

#include "foundation/base/ClassesX.EnumSet.h"
#include "foundation/logging/Logging.Handler.h"
#include "foundation/logging/Logging.Item.h"
#include "foundation/logging/Logging.Properties.h"

#include <QString>

#include <memory>
#include <vector>

// The configuration of one running log: how its builder lays out text lines, what a log viewer shows,
// and the panels of keys (log types, switches, sections) the viewer offers. A factory creates one with
// every start of a log and fills it before the log opens; the handler holds it as its properties and is
// its only holder. Main thread only, before the handler opens.
class TLogConfig final : public ILogProperties
{
public:
    // A configuration of that manager type, installed as the handler's properties. panelName names the
    // viewer's panel of log types (mtStandard) or switches.
    static TLogConfig &Create(TLogHandler &handler, TManagerType managerType, const QString &panelName);

    TBuilderProps GetBuilderProps() const override { return FBuilderProps; }
    TManagerType GetAgentProps(TAgentProps &props) const override;
    TViewProps GetViewProps() const override { return FViewProps; }

    void SetViewProps(const TViewProps &value) { FViewProps = value; }
    void SetBuilderProps(const TBuilderProps &value) { FBuilderProps = value; }
    // Lets the builder read the builder properties.
    void ConfigBuilder() { FHandler.ConfigBuilder(); }

    // The display name of value in the program-wide name table of T: every log line and viewer shows it.
    template <class T>
    void Rename(T value, const QString &text)
    {
        TLogNames<T>::List().Rename(value, text);
    }
    // A further text of value in the name table of T, which travels in the head of a tagged log. A text
    // the table holds already is not added again, so that a log started anew leaves the table as it was.
    template <class T>
    void AddText(T value, const QString &text)
    {
        for (const auto &extra : TLogNames<T>::List().Extras())
            if (extra.Enum == value && extra.Name == text)
                return;
        TLogNames<T>::AddText(value, text);
    }

    // The keys the switch (or log-type) panel starts with, and a rule that ties slaves to masters.
    template <class TSet>
    void InitKeys(const TSet &value)
    {
        FAgentProps.SwitchAgent.InitKeys = SetAsInteger(value);
    }
    template <class TSet>
    void AddSubKeys(const TSet &masters, const TSet &slaves, bool isDetail)
    {
        FAgentProps.SwitchAgent.SubKeys.push_back({SetAsInteger(masters), SetAsInteger(slaves), isDetail});
    }
    // The same for the section panel, whose rules are never details.
    template <class TSet>
    void InitFlags(const TSet &value)
    {
        FAgentProps.FlagAgent.InitKeys = SetAsInteger(value);
    }
    template <class TSet>
    void AddSubFlags(const TSet &masters, const TSet &slaves)
    {
        FAgentProps.FlagAgent.SubKeys.push_back({SetAsInteger(masters), SetAsInteger(slaves), false});
    }
    void SetFlagsName(const QString &value) { FAgentProps.FlagAgent.PanelName = value; }

    // The log types each switch stands for, in the order of the switches; the viewer also gets the name
    // table of TSwitch.
    template <class TSwitch, class TSet>
    void SwitchToType(const std::vector<TSet> &values)
    {
        FAgentProps.SwitchTypes.clear();
        for (const TSet &types : values)
            FAgentProps.SwitchTypes.push_back(SetAsInteger(types));
        FAgentProps.OnToStream = [](QIODevice &stream) { TLogNames<TSwitch>::List().ToStream(stream); };
    }

private:
    TLogConfig(TLogHandler &handler, TManagerType managerType, const QString &panelName);

    template <class TSet>
    static std::uint32_t SetAsInteger(const TSet &value)
    {
        return TEnumSet<typename TSet::Enum, TSet>::AsInteger(value);
    }

    TLogHandler &FHandler;
    TViewProps FViewProps;
    TManagerType FManagerType;
    TBuilderProps FBuilderProps;
    TAgentProps FAgentProps;
};
