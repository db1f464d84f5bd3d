#pragma once

#include "foundation/base/ClassesX.Enums.h"
#include "remote/Remote.Actions.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <exception>
#include <functional>

class QAction;
class QWidget;

// The kinds of names a remote call looks up, named in its errors without the prefix.
MORV_ENUM(TAccType, atForm, atFrame, atAction, atControl, atDialog, atMethod, atProperty, atAgent, atEdit,
          atEntity, atEntry);
using TAccTypeStrings = TEnumStrings<TAccType, TEnumFilterPrefix>;
// The properties of a control a client may read.
MORV_ENUM(TPropType, ptValue, ptEnabled);
using TPropTypeStrings = TEnumStrings<TPropType, TEnumFilterPrefix>;

// One client's remote object: the nine calls by which another program runs actions of named windows,
// sets and reads their controls and the entries of list agents, opens and saves files through the
// windows' file actions, closes windows and pre-answers dialogs. Targets are found by name; every
// failure is an ERemote with "<kind> "<name>" not found" (or the work's own exception) and is written
// to the remote-control log first. Dialog answering is remote while the object lives.
//
// A call that performs an action never runs it inside the call: the answer comes through reply once
// the action ran (at once for an action that opens a modal window, whose loop then serves the next
// calls), and after every call that changes something the option RemoteDelay (milliseconds) passes on a
// timer before the answer. Main thread only.
class TRemote : public QObject
{
public:
    // value: what a read call answers; error: the failure, nullptr on success.
    using TReply = std::function<void(const QVariant &value, std::exception_ptr error)>;
    // The delay after a call in milliseconds, asked at each call.
    using TDelay = std::function<int()>;

    // progId names the client's object in the log.
    explicit TRemote(TDelay delay, const QString &progId = QStringLiteral("Morvellant.Remote"));
    ~TRemote() override;

    void ExecAction(const QString &formName, const QString &actionName, TReply reply);
    void SetControl(const QString &formName, const QString &ctrlName, const QVariant &value, TReply reply);
    QVariant GetControl(const QString &formName, const QString &ctrlName);
    void SetEntry(const QString &agentName, const QString &entityName, const QString &fieldName, int index,
                  const QVariant &value, TReply reply);
    QVariant GetEntry(const QString &agentName, const QString &entityName, const QString &fieldName,
                      int index);
    void OpenFile(const QString &formName, const QString &actionName, const QString &dialogName,
                  const QString &fileName, TReply reply);
    void SaveFile(const QString &formName, const QString &actionName, const QString &dialogName,
                  const QString &fileName, TReply reply);
    void CloseForm(const QString &formName, const QString &actionName, TReply reply);
    void CloseDialog(const QString &className, const QString &resultName, TReply reply);

    // The window whose objectName or registered name is formName (letter case aside); nullptr when
    // none is open.
    static QWidget *FindForm(const QString &formName);

private:
    void Answer(TReply &reply, std::exception_ptr error);
    void Perform(QAction *action, TReply reply, const TRemoteFile &file = {});
    void FileAction(const QString &formName, const QString &actionName, const QString &dialogName,
                    const QString &fileName, bool open, TReply reply);
    void Delayed(TReply reply);

    TDelay FDelay;
};
