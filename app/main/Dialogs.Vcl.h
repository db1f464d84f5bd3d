#pragma once

#include "uicore/dialogs/Dialogs.Types.h"

#include <QString>

#include <memory>

class QMessageBox;

// The program's message boxes: German button captions in a fixed order, an icon and a caption by the
// kind of message. Each function shows the box modally over the active window and answers the modal
// result of the button pressed (mrCancel when the box is closed without one). Main thread only.
class TDialogsVcl
{
public:
    TDialogsVcl() = delete;

    // The box of config, not yet shown; its buttons carry their modal result in the property
    // "modalResult".
    static std::unique_ptr<QMessageBox> CreateMessageBox(const TDialogConfig &config);
    static TModalResult MessageDialog(const TDialogConfig &config);
    static TModalResult MessageDialog(const QString &msg, TMsgDlgType dlgType, TMsgDlgBtn dflt,
                                      TMsgDlgButtons buttons);
    // An information box with OK.
    static TModalResult MessageDialog(const QString &msg);
    static TModalResult WarningDialog(const QString &msg);
    static TModalResult ErrorDialog(const QString &msg);
    // msg holds one "%s", which becomes the part of fileName that dlgFormat names.
    static TModalResult MessageFileDlg(const QString &msg, const QString &fileName, TDlgFormat dlgFormat,
                                       TMsgDlgType dlgType, TMsgDlgButtons buttons, TMsgDlgBtn dflt);
    // The text of a file message.
    static QString FileMessageText(const QString &msg, const QString &fileName, TDlgFormat dlgFormat);
    // The caption a box of dlgType gets when its config names none.
    static QString DefaultCaption(TMsgDlgType dlgType);
    static QString ButtonCaption(TMsgDlgBtn button);
    static TModalResult ButtonResult(TMsgDlgBtn button);
};
