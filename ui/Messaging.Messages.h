#pragma once

#include "ui/Dialogs.Messages.h"
#include "ui/Messaging.Types.h"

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
