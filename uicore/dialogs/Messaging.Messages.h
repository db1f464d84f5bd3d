#pragma once

#include "foundation/startup/Files.Format.h"
#include "uicore/dialogs/Dialogs.Messages.h"
#include "uicore/dialogs/Messaging.Types.h"

#include <QStringList>

class TRule;

// Messages that ask about records, the rule form's request and the notifications of a database
// creation run. The class-level SendMessage taking a record by reference copies the answer back into
// it whether or not the answer was a confirmation, so an answering listener fills the answer fields
// in every case.

// A deletion or discard question.
class TDlgMessageConfirmExt : public TDlgMessageOk<TConfirmMsg, TDlgMessageConfirmExt>
{
public:
    static constexpr const char *Name = "TDlgMessageConfirmExt";
    using TDlgMessageOk::TDlgMessageOk;
    QString GetText() const override;
    // NoMore comes back as answered.
    static bool SendMessage(QObject *sender, TConfirmMsg &confirmMsg);
};

class TDlgMessageLogin : public TDlgMessageOk<TLogin, TDlgMessageLogin>
{
public:
    static constexpr const char *Name = "TDlgMessageLogin";
    explicit TDlgMessageLogin(TLogin value) : TDlgMessageOk(value) {}
    TLogin Login;
    static bool SendMessage(QObject *sender, TLogin &login);
};

class TDlgMessageRecEdit : public TDlgMessageOk<TRecordEdit, TDlgMessageRecEdit>
{
public:
    static constexpr const char *Name = "TDlgMessageRecEdit";
    explicit TDlgMessageRecEdit(TRecordEdit value) : TDlgMessageOk(value) {}
    TRecordEdit Edit;
    static bool SendMessage(QObject *sender, TRecordEdit &edit);
};

// A request to choose a file: the dialog's title, the proposed file name and the file kind.
struct TFileDialog
{
    static constexpr const char *TypeName = "TFileDialog";
    QString Title;
    QString FileName;
    TFileFormat Format = ftNone;
};

// The three file requests: open, save as, and a target that needs no question when the proposed name
// is a new file in an existing folder (the answering handler decides that). The chosen name comes back
// in FileName, empty when nobody answered.
template <typename Self>
class TDlgMessageFile : public TDlgMessageOk<TFileDialog, Self>
{
public:
    using TDlgMessageOk<TFileDialog, Self>::TDlgMessageOk;
    QString FileName;

    // Sends the concrete request; the dialog's FileName comes back as answered.
    static bool SendMessage(QObject *sender, TFileDialog &dialog)
    {
        Self message(dialog);
        Self::Deliver(sender, message);
        dialog.FileName = message.FileName;
        return message.Confirmed;
    }
};

class TDlgMessageOpenFile : public TDlgMessageFile<TDlgMessageOpenFile>
{
public:
    static constexpr const char *Name = "TDlgMessageOpenFile";
    using TDlgMessageFile::TDlgMessageFile;
};

class TDlgMessageSaveAs : public TDlgMessageFile<TDlgMessageSaveAs>
{
public:
    static constexpr const char *Name = "TDlgMessageSaveAs";
    using TDlgMessageFile::TDlgMessageFile;
};

class TDlgMessageTarget : public TDlgMessageFile<TDlgMessageTarget>
{
public:
    static constexpr const char *Name = "TDlgMessageTarget";
    using TDlgMessageFile::TDlgMessageFile;
};

// A rule for the rule form that was just created; the message does not own the rule.
class TDlgDialogRule : public TDlgMessageOk<TRule *, TDlgDialogRule>
{
public:
    static constexpr const char *Name = "TDlgDialogRule";
    using TDlgMessageOk::TDlgMessageOk;
    QString GetText() const override { return QStringLiteral("TRule"); }
};

// The notifications of a database creation run; nobody answers them.
class TMsgCreationStart : public TMessageExt<int, TMsgCreationStart>
{
public:
    static constexpr const char *Name = "TMsgCreationStart";
    using TMessageExt::TMessageExt;
};

class TMsgCreationStep : public TMessageExt<QString, TMsgCreationStep>
{
public:
    static constexpr const char *Name = "TMsgCreationStep";
    using TMessageExt::TMessageExt;
};

class TMsgCreationError : public TMessageExt<QString, TMsgCreationError>
{
public:
    static constexpr const char *Name = "TMsgCreationError";
    using TMessageExt::TMessageExt;
};

class TMsgCreationStop : public TMessageExt<QStringList, TMsgCreationStop>
{
public:
    static constexpr const char *Name = "TMsgCreationStop";
    using TMessageExt::TMessageExt;
};
