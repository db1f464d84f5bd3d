/*
 * Builds the SQL console window on the program's own connection. The connection is opened first,
 * so a failure leaves no window behind, and the finished form then receives its engine.
 */
#include "dbwindows/Data.Console.h"

#include "database/Data.Main.h"
#include "dbwindows/Data.ConsoleForm.h"
#include "uicore/dialogs/Dialogs.Dialogs.h"

#include <memory>

TDataBase TDbConsoleEngine::GetDataBase() const
{
    return GetDataBuild().DataBase();
}

QWidget *TDbConsoleFactory::CreateConsoleForm(const QString &name)
{
    TDataBuild &build = GetDataBuild();
    try {
        build.Open();
    } catch (const EAbort &) {
        return nullptr;
    } catch (const std::exception &error) {
        // A command of the main window starts the console: the failure is shown there, no window opens.
        TMessageDialog::Error(error);
        return nullptr;
    }
    // The smart pointer frees the form if a later step throws. After release the form deletes
    // itself on closing.
    auto form = std::make_unique<TFormConsole>();
    form->setObjectName(name);
    form->setWindowTitle(form->windowTitle() + QStringLiteral(" [%1]").arg(build.DatabaseName()));
    form->SetConsole(std::make_unique<TDbConsoleEngine>(GetSchema(), *form, build.Connection()));
    return form.release();
}
