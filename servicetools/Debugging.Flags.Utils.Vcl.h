#pragma once

#include "foundation/base/ClassesX.Enums.h"
#include "servicetools/Debugging.Flags.Form.Vcl.h"
#include "servicetools/Debugging.Flags.Types.h"

#include <QObject>

#include <memory>

// Drives a flag window: fills its list from a working copy of the handler's flags, hands every switch
// to the handler at once and keeps the check marks and enabled states in step with the agent's rules.
// The manager is a child of the window and is freed with it, and with it the handler. Generic over the
// enumeration E, its set S and the name filter F that makes the texts when there is no agent. Main
// thread only.
template <class E, class S, class F>
class TDebugFlagManager : public QObject
{
public:
    using THandler = TDebugFlagHandlerOf<E, S>;
    using TAgent = IDebugFlagAgentOf<E, S>;

    // agent may be null: then every flag is plain, always enabled and named by the filter.
    TDebugFlagManager(std::unique_ptr<THandler> handler, TFormDebugFlags *flagForm,
                      std::shared_ptr<TAgent> agent)
        : QObject(flagForm), FForm(flagForm), FFlags(handler->GetFlags()), FHandler(std::move(handler)),
          FAgent(std::move(agent))
    {
        if (FAgent)
            FAgent->Prepare();
        FForm->OnFlag = [this](int index) { FlagChanged(index); };
        FForm->OnSave = [this] { FHandler->SaveFlags(); };
        FForm->OnReset = [this] { Reset(); };
        Fill();
    }

private:
    static int FlagCount() { return TEnumInfo<E>::DeclaredCount; }

    void Fill()
    {
        FForm->ClearItems();
        for (int index = 0; index < FlagCount(); ++index) {
            const E flag = static_cast<E>(index);
            QString text = FAgent ? FAgent->Caption(flag) : TEnumsStrings<E, S, F>::AsString(flag);
            const bool header = text.startsWith(QChar(u'¶'));
            if (header)
                text.remove(0, 1);
            if (FAgent && FAgent->SubFlag(flag))
                text.prepend(QStringLiteral("    "));
            FForm->AddItem(text, header, FFlags.contains(flag), IsEnabled(flag));
        }
    }

    bool IsEnabled(E flag) const { return !FAgent || FAgent->Enabled(flag, FFlags); }

    void FlagChanged(int index)
    {
        const E flag = static_cast<E>(index);
        if (FForm->Checked(index))
            FFlags.include(flag);
        else
            FFlags.exclude(flag);
        S group;
        if (FAgent && FAgent->Radio(flag, FFlags, group))
            group.forEach(
                [this](E member) { FForm->SetChecked(static_cast<int>(member), FFlags.contains(member)); });
        FHandler->SetFlags(FFlags);
        if (FAgent)
            UpdateEnabled();
    }

    void UpdateEnabled()
    {
        for (int index = 0; index < FlagCount(); ++index)
            FForm->SetItemEnabled(index, IsEnabled(static_cast<E>(index)));
    }

    void Reset()
    {
        FFlags = S();
        FHandler->SetFlags(FFlags);
        for (int index = 0; index < FlagCount(); ++index)
            FForm->SetChecked(index, false);
        UpdateEnabled();
    }

    TFormDebugFlags *FForm;
    S FFlags;
    std::unique_ptr<THandler> FHandler;
    std::shared_ptr<TAgent> FAgent;
};
