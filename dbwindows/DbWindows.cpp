/*
 * Registers a class for four window names and a factory function for the console, then installs
 * the dialog TDataBuild prompts with.
 */
#include "dbwindows/DbWindows.h"

#include "database/Data.Build.h"
#include "dbwindows/Data.ConnectEdit.h"
#include "dbwindows/Data.Console.h"
#include "dbwindows/Data.CreateDatabase.h"
#include "dbwindows/Data.DataLink.h"
#include "dbwindows/Data.ReplyForm.h"
#include "ui/controls/FormManager.h"

#include <QApplication>

void RegisterDbForms(TFormManager &manager)
{
    manager.FormLook(QStringLiteral("Creation")).FormClass =
        TFormManager::FormClassOf<TDialogCreateDatabase>();
    manager.FormLook(QStringLiteral("Connect")).FormClass = TFormManager::FormClassOf<TFormConnectEdit>();
    manager.FormLook(QStringLiteral("Reply")).FormClass = TFormManager::FormClassOf<TFormDataReply>();
    manager.FormLook(QStringLiteral("Login")).FormClass = TFormManager::FormClassOf<TFormLogin>();
    manager.FormLook(QStringLiteral("Console")).FormCreate = TDbConsoleFactory::CreateConsoleForm;
    TDataBuild::SetPromptDataLink([](QString &connectString) {
        // The active modal widget is looked up at each prompt, so the dialog gets the window open
        // at that time as parent, or none.
        return PromptDataLink(QApplication::activeModalWidget(), connectString);
    });
}
