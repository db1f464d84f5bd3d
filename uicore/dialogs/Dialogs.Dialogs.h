#pragma once

#include "uicore/dialogs/Dialogs.Types.h"

#include <QString>

#include <exception>

// The one place through which logic code shows messages, asks questions, reports file problems and
// drives registered forms. Every call becomes a bus message sent without sender, so the same logic
// works with the dialog handlers, under remote control and in the action recorder. Main thread only.
class TMessageDialog
{
public:
    TMessageDialog() = delete;

    static void Messsage(const QString &value);
    static TModalResult Dialog(const QString &msg, TMsgDlgType dlgType, TMsgDlgButtons buttons,
                               TMsgDlgBtn defaultButton);
    static void Warning(const QString &warnMsg);
    static void Error(const QString &errorMsg);
    static void Error(const std::exception &errorObj);
    static bool Confirm(const QString &question, bool warning);
    static TModalResult FileDlg(const QString &msg, const QString &fileName, TDlgFormat dlgFormat,
                                TMsgDlgType dlgType, TMsgDlgButtons buttons, TMsgDlgBtn defaultButton);
    static TModalResult FileError(const QString &msg, const QString &fileName, TDlgFormat dlgFormat,
                                  TMsgDlgType dlgType);
    static void CreateForm(const QString &name);
    static TModalResult ShowForm(const QString &name, const QString &command);
    static void CloseForm(const QString &name);
};
