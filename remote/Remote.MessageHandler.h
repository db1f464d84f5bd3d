#pragma once

#include "foundation/base/ClassesX.Enums.h"

#include <QString>

#include <memory>
#include <vector>

// The answers of dialogs by which remote clients and recorded scripts name them; each value is the
// modal result of the same name.
MORV_ENUM(TDialogResult, drNone, drOk, drCancel, drAbort, drRetry, drIgnore, drYes, drNo, drClose, drHelp,
          drTryAgain, drContinue, drAll, drNoToAll, drYesToAll);
using TDialogResultStrings = TEnumStrings<TDialogResult, TEnumFilterPrefix>;

// The remote answers of the plain dialogs: a general message dialog, a yes/no question and a file
// message, each answered with what a client pre-set and then with the default again. A question is
// confirmed by Yes or Ok (the answer the recorder writes down for a confirmed one). While remote,
// information, warning, error and exception messages reach nobody: the logic goes on unasked.
class TStdRemoteMessageHandler
{
public:
    TStdRemoteMessageHandler() = default;
    ~TStdRemoteMessageHandler();
    TStdRemoteMessageHandler(const TStdRemoteMessageHandler &) = delete;
    TStdRemoteMessageHandler &operator=(const TStdRemoteMessageHandler &) = delete;

    void BeginRemote();
    void EndRemote();
    // Stores value for the class named exactly "TDlgMessageExt", "TDlgMessageConfirm" or
    // "TDlgMessageFileDlg"; any other name changes nothing.
    void SetDialogResult(const QString &dialogName, TDialogResult value);

    TDialogResult DialogResultDialog() const { return FDialogResultDialog; }
    TDialogResult DialogResultConfirm() const { return FDialogResultConfirm; }
    TDialogResult DialogResultFileDlg() const { return FDialogResultFileDld; }

private:
    TDialogResult FDialogResultDialog = drNone;
    TDialogResult FDialogResultConfirm = drYes;
    TDialogResult FDialogResultFileDld = drYes;
    std::vector<int> FInterceptions;
};

// The remote answer of the confirmation about records; the other requests about records (login,
// comment, files) keep their dialogs while remote.
class TDlgRemoteMessageHandler
{
public:
    TDlgRemoteMessageHandler() = default;
    ~TDlgRemoteMessageHandler();
    TDlgRemoteMessageHandler(const TDlgRemoteMessageHandler &) = delete;
    TDlgRemoteMessageHandler &operator=(const TDlgRemoteMessageHandler &) = delete;

    void BeginRemote();
    void EndRemote();
    // Stores value for the class named exactly "TDlgMessageConfirmExt".
    void SetDialogResult(const QString &dialogName, TDialogResult value);

    TDialogResult DialogResultConfirm() const { return FDialogResultConfirm; }

private:
    TDialogResult FDialogResultConfirm = drYes;
    int FInterception = 0;
};

// The switch between the program's own dialogs and remote answering. The window-side handlers stay
// subscribed to the dialog bus; while remote, the bus hands the switched message classes to the
// remote answers instead. Every client that begins ends once: answering stays remote until the last
// one has ended. Main thread only.
class TRemoteMessageHandler
{
public:
    // One per process, as it answers the one dialog bus of the process while a remote call runs.
    static TRemoteMessageHandler &Instance();

    void BeginRemote();
    void EndRemote();
    bool Remote() const { return FClients > 0; }
    void SetDialogResult(const QString &dialogName, TDialogResult value);

    const TStdRemoteMessageHandler &StdHandler() const { return FStdHandler; }
    const TDlgRemoteMessageHandler &DlgHandler() const { return FDlgHandler; }

private:
    TRemoteMessageHandler() = default;

    TStdRemoteMessageHandler FStdHandler;
    TDlgRemoteMessageHandler FDlgHandler;
    int FClients = 0;
};

// The developer's test of the dialog answering: a warning with Yes, No and Cancel, a confirmation, a
// file message and an information over the bus, the answers written to the remote-control log.
void RunRemoteDialogTest();
