#include "servicetools/ServiceTools.h"

#include "servicetools/Debugger.Flags.Vcl.h"
#include "ui/FormManager.h"

void RegisterServiceForms(TFormManager &manager)
{
    manager.FormLook(QStringLiteral("Flags")).FormCreate = TDebugFlagFactory::CreateFlagForm;
}
