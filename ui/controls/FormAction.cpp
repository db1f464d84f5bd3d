#include "ui/controls/FormAction.h"

#include "foundation/base/Exceptions.h"
#include "ui/controls/FormManager.h"
#include "uicore/dialogs/Dialogs.Dialogs.h"

#include <QCoreApplication>

TFormAction::TFormAction(QObject *parent) : QAction(parent)
{
    connect(this, &QAction::triggered, this, &TFormAction::DoExecute);
}

TFormLook &TFormAction::FormLook() const
{
    TFormManager *manager = TFormManager::Instance();
    if (!manager)
        throw Exception(
            QCoreApplication::translate("FormManager",
                                        "Eine Formular-Steuerung mit dem Namen \"%1\" ist nicht registriert")
                .arg(FForm));
    return manager->FormLook(FForm);
}

void TFormAction::DoExecute()
{
    // Runs from a signal of the event loop, which an exception must not cross: it is shown instead.
    try {
        FormLook().Start(FCommand);
    } catch (const std::exception &error) {
        TMessageDialog::Error(error);
    }
}
