#pragma once

#include "foundation/base/Global.h"

#include <functional>

class QWidget;
class TFormLimit;
class TFormManager;
class TFrameProp;

// Makes the property frame of a standard family.
using CFrameProp = TFrameProp *(*)(QWidget *owner);
// Makes the limits dialog of a standard family.
using TFormLimitClass = TFormLimit *(*)(QWidget *owner);

// The guideline table: the dialogs that belong to each standard, so that no window switches on the
// standard itself. Filled once at program start; never changes.
struct TRuleFormDescr
{
    TRichtlinie Richt = richtNil;
    CFrameProp FrameClass = nullptr;
    TFormLimitClass LimitClass = nullptr;
};

// The property frame of a standard; nullptr for the reserved standards and richtNil.
CFrameProp GetFramePropClass(TRichtlinie richt);
// The limits dialog of a standard; nullptr for the reserved standards and richtNil.
TFormLimitClass GetFormLimitClass(TRichtlinie richt);

// Registers the limits dialog as "Limits" (modal), or binds it to that name when it is registered
// already: each creation makes the dialog of the standard that currentStandard names (the open
// measurement's). A standard without a limits dialog is refused with EMorvellant naming it.
void RegisterLimitsForm(TFormManager &manager, std::function<TRichtlinie()> currentStandard);
