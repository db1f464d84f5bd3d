#pragma once

#include "uicore/dialogs/Dialogs.Messaging.h"
#include "uicore/dialogs/Dialogs.Types.h"

#include <QString>

#include <exception>
#include <functional>

// The generic message kinds of the dialog bus and the messages of plain dialogs. A concrete message
// class derives from one kind with itself as the second template argument, so that the class-level
// Subscribe and SendMessage always act on the concrete class (as a class method called on it would),
// and names itself in Name, the text recorded scripts know it by.

// Set by the action recorder while it exists: every answered dialog is reported with its result,
// message class name and text. Used on the main thread only.
using TDialogRecordHook = std::function<void(int modalResult, const QString &name, const QString &msg)>;
extern TDialogRecordHook DialogRecordHook;

// A notification that needs no answer.
template <typename T, typename Self>
class TMessageExt : public TMessageRemoteT<T>
{
public:
    using TMessageRemoteT<T>::TMessageRemoteT;
    using Listener = std::function<void(QObject *sender, Self &message)>;

    QString ClassName() const override { return QString::fromLatin1(Self::Name); }

    static int Subscribe(Listener listener)
    {
        return TMessageManagerRemote::Instance().Subscribe(
            typeid(Self), [listener = std::move(listener)](QObject *sender, TMessageRemote &message) {
                listener(sender, static_cast<Self &>(message));
            });
    }
    static void Unsubscribe(int subscription)
    {
        TMessageManagerRemote::Instance().Unsubscribe(typeid(Self), subscription);
    }
    static void SendMessage(QObject *sender, T value)
    {
        Self message(std::move(value));
        TMessageManagerRemote::Instance().SendMessage(sender, message);
    }
};

// A message that is answered and reported to the recorder.
template <typename T, typename Self>
class TDlgMessageExtT : public TMessageExt<T, Self>
{
public:
    using TMessageExt<T, Self>::TMessageExt;

    // The text reported to the recorder; by default the name of the payload type.
    virtual QString GetText() const
    {
        if constexpr (requires { T::TypeName; })
            return QString::fromLatin1(T::TypeName);
        else
            return QString();
    }

    static void SendMessage(QObject *sender, T value)
    {
        Self message(std::move(value));
        Deliver(sender, message);
    }

    // The result handed to the recorder hook.
    virtual int RecordResult() const { return mrOk; }

protected:
    // Form requests are not recorded; their class says so by hiding this.
    static constexpr bool Recorded = true;

    static void Deliver(QObject *sender, Self &message)
    {
        TMessageManagerRemote::Instance().SendMessage(sender, message);
        if (Self::Recorded && DialogRecordHook)
            DialogRecordHook(message.RecordResult(), message.ClassName(), message.GetText());
    }
};

// Answered with a modal result, mrNone until a listener sets it.
template <typename T, typename Self>
class TDlgMessageRes : public TDlgMessageExtT<T, Self>
{
public:
    using TDlgMessageExtT<T, Self>::TDlgMessageExtT;
    TModalResult ModalResult = mrNone;

    static TModalResult SendMessage(QObject *sender, T value)
    {
        Self message(std::move(value));
        Self::Deliver(sender, message);
        return message.ModalResult;
    }

    int RecordResult() const override { return ModalResult; }
};

// Answered with a confirmation, false until a listener sets it.
template <typename T, typename Self>
class TDlgMessageOk : public TDlgMessageExtT<T, Self>
{
public:
    using TDlgMessageExtT<T, Self>::TDlgMessageExtT;
    bool Confirmed = false;

    static bool SendMessage(QObject *sender, T value)
    {
        Self message(std::move(value));
        Self::Deliver(sender, message);
        return message.Confirmed;
    }

    int RecordResult() const override { return Confirmed ? mrOk : mrNo; }
};

// A yes/no question.
struct TConfirmation
{
    QString Question;
    bool Warning = false;
    TMsgDlgBtn Default = mbYes;
};

// A message about a file; Msg holds one "%s" for the file name, put in as Format says.
struct TFileDlg
{
    QString Msg;
    QString FileName;
    TDlgFormat Format = mfNorm;
    TMsgDlgType DlgType = mtInformation;
    TMsgDlgButtons Buttons;
    TMsgDlgBtn Default = mbOK;
};

enum TFormOp
{
    foCreate,
    foShow,
    foClose,
    foDestroy
};

// A request on a registered form.
struct TFormCall
{
    QString Name;
    QString Command;
    TFormOp Op = foCreate;
};

// A plain text message; the text is what the recorder gets.
template <typename Self>
class TDlgMessageText : public TDlgMessageExtT<QString, Self>
{
public:
    using TDlgMessageExtT<QString, Self>::TDlgMessageExtT;
    QString GetText() const override { return this->Value; }
};

class TDlgMessage : public TDlgMessageText<TDlgMessage>
{
public:
    static constexpr const char *Name = "TDlgMessage";
    using TDlgMessageText::TDlgMessageText;
};

class TDlgMessageWarning : public TDlgMessageText<TDlgMessageWarning>
{
public:
    static constexpr const char *Name = "TDlgMessageWarning";
    using TDlgMessageText::TDlgMessageText;
};

class TDlgMessageError : public TDlgMessageText<TDlgMessageError>
{
public:
    static constexpr const char *Name = "TDlgMessageError";
    using TDlgMessageText::TDlgMessageText;
};

// An exception to show; the message does not own it.
class TDlgMessageException : public TDlgMessageExtT<const std::exception *, TDlgMessageException>
{
public:
    static constexpr const char *Name = "TDlgMessageException";
    using TDlgMessageExtT::TDlgMessageExtT;
    QString GetText() const override;
};

// A general message dialog.
class TDlgMessageExt : public TDlgMessageRes<TDialogConfig, TDlgMessageExt>
{
public:
    static constexpr const char *Name = "TDlgMessageExt";
    using TDlgMessageRes::TDlgMessageRes;
    QString GetText() const override { return Value.Msg; }
};

class TDlgMessageConfirm : public TDlgMessageOk<TConfirmation, TDlgMessageConfirm>
{
public:
    static constexpr const char *Name = "TDlgMessageConfirm";
    using TDlgMessageOk::TDlgMessageOk;
    QString GetText() const override { return Value.Question; }
};

class TDlgMessageFileDlg : public TDlgMessageRes<TFileDlg, TDlgMessageFileDlg>
{
public:
    static constexpr const char *Name = "TDlgMessageFileDlg";
    using TDlgMessageRes::TDlgMessageRes;
    QString GetText() const override { return Value.Msg; }
};

// A request on a registered form; the answer is the result of foShow. Never recorded.
class TDlgMessageForm : public TDlgMessageRes<TFormCall, TDlgMessageForm>
{
    friend class TDlgMessageExtT<TFormCall, TDlgMessageForm>;
    static constexpr bool Recorded = false;

public:
    static constexpr const char *Name = "TDlgMessageForm";
    using TDlgMessageRes::TDlgMessageRes;
};
