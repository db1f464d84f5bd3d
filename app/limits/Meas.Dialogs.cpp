/*
 * Opens the properties and limits dialogs for a rule and fills a property list through a temporary
 * frame.
 */
#include "app/limits/Meas.Dialogs.h"

#include "app/limits/Form_Prop.h"
#include "app/limits/Frame_Prop.h"
#include "app/limits/Rule.Forms.h"
#include "measurement/Rule.Classes.h"
#include "uicore/dialogs/Messaging.Dialogs.h"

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
    // Without a parent widget the frame belongs to this pointer. It is given the rule first, then
    // asked for its properties.
    const std::unique_ptr<TFrameProp> frame(frameClass(nullptr));
    frame->BeforeAny(rule);
    frame->GetPropList(list);
}
