/*
 * Opens the property and limit dialogs of a rule, choosing the property frame by the rule's
 * Richtlinie.
 */
#include "app/Meas.Dialogs.h"

#include "app/Form_Prop.h"
#include "app/Frame_Prop.h"
#include "app/Rule.Forms.h"
#include "measurement/Rule.Classes.h"
#include "ui/Messaging.Dialogs.h"

#include <memory>

bool TMeasDialogs::EditProperties(const PRule &rule, TFileInfo &fileInfo, PRule &newRule)
{
    return TProperties::Edit(rule, fileInfo, GetFramePropClass(rule->Richtlinie()), newRule);
}

bool TMeasDialogs::EditLimits(TRule &rule)
{
    return TMessageDlg::RuleForm(QStringLiteral("Limits"), &rule);
}

void TMeasDialogs::RulePropList(const PRule &rule, TPropList &list)
{
    const CFrameProp frameClass = GetFramePropClass(rule->Richtlinie());
    if (!frameClass)
        return;
    // The frame is built without an owner just to fill the list, so the unique_ptr has to destroy
    // it.
    const std::unique_ptr<TFrameProp> frame(frameClass(nullptr));
    frame->BeforeAny(rule);
    frame->GetPropList(list);
}
