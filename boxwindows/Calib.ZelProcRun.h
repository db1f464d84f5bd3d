#pragma once

#include "boxwindows/Calib.TemplateRun.h"

#include <memory>

class IInProcObject;
class IZelProc;

// The certificate's template run through the template processor's class "Velmora.ZelProc", created
// through its registration in the machine hive when the first certificate is made (a program whose
// processor is not installed starts all the same; the certificate then fails with the reason). The object
// is kept for later runs. Main thread only.
class TZelProcRun : public ITemplateRun
{
public:
    TZelProcRun();
    ~TZelProcRun() override;

    // The processor's result document; raises Exception with the processor's description when a step
    // fails.
    QString Run(const TTemplateJob &job) override;

private:
    IZelProc &Processor();

    std::unique_ptr<IInProcObject> FObject;
    IZelProc *FZep = nullptr;
};
