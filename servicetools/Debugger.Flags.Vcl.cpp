/*
 * Builds the debug flag window by giving a new form to a manager, together with the handler that
 * applies the flags and the agent holding their rules.
 */
#include "servicetools/Debugger.Flags.Vcl.h"

#include "servicetools/Debugger.Flags.h"
#include "servicetools/Debugging.Flags.Utils.Vcl.h"

#include <QCoreApplication>

QWidget *TDebugFlagFactory::CreateFlagForm(const QString &name)
{
    auto *form = new TFormDebugFlags();
    form->setObjectName(name);
    form->setWindowTitle(QCoreApplication::translate("Debugger.Flags.Vcl", "Debug Flags"));
    new TDebugFlagManager<TDebugFlag, TDebugFlags, TDebugFlagFilter>(
        std::make_unique<TDebugFlagHandler>(), form, std::make_shared<TDebugFlagAgent>());
    return form;
}
