#pragma once

#include "measurement/Measure.Main.h"

// The windows that edit the program's measurement: the properties dialog of the rule's standard, the
// limits dialog registered as "Limits" (over the dialog bus), and an unshown property frame for the
// property list. The result export's dialogs come from the main window.
class TMeasDialogs : public IMeasDialogs
{
public:
    explicit TMeasDialogs(IResExportHost *exportHost = nullptr) : FExportHost(exportHost) {}

    bool EditProperties(const PRule &rule, TFileInfo &fileInfo, PRule &newRule) override;
    bool EditLimits(TRule &rule) override;
    // Nothing for a standard without a property frame.
    void RulePropList(const PRule &rule, TPropList &list) override;
    IResExportHost *ResExportHost() override { return FExportHost; }

private:
    IResExportHost *FExportHost;
};
