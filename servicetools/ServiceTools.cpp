/*
 * Stores a factory for each service window under its name; a window is made only when its factory
 * is called.
 */
#include "servicetools/ServiceTools.h"

#include "servicetools/Debugger.Flags.Vcl.h"
#include "servicetools/Debugger.Form.Edit.h"
#include "servicetools/Debugger.Form.Watch.h"
#include "servicetools/Debugger.Form.h"
#include "ui/controls/FormManager.h"

void RegisterServiceForms(TFormManager &manager, const TOptions &options)
{
    manager.FormLook(QStringLiteral("Flags")).FormCreate = TDebugFlagFactory::CreateFlagForm;
    manager.FormLook(QStringLiteral("Watch")).FormClass = [](QWidget *owner) -> QWidget * {
        return TFormSensor::New<TFormWatch>(owner);
    };
    manager.FormLook(QStringLiteral("DbgEdit")).FormClass = TFormManager::FormClassOf<TFormDebugEdit>();
    // The lambda holds a reference, so a window made later is given the options as they stand
    // then.
    manager.FormLook(QStringLiteral("Debug")).FormClass = [&options](QWidget *owner) -> QWidget * {
        return TFormSensor::New<TFormDebug>(owner, options);
    };
}
