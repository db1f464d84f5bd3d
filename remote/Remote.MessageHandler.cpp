/*
 * Answers the program's dialog messages in place of its windows while at least one remote client
 * is counted. The handlers take message classes over on the dialog bus and keep the numbers they
 * get back, which they need to give the classes up again. SetDialogResult stores an answer under a
 * message class's name, the next message of that class takes it, and a default stands in its place
 * afterwards. TRemoteMessageHandler counts its clients: the first begin sets the interceptions up
 * and the last end removes them.
 */
#include "remote/Remote.MessageHandler.h"

#include "foundation/logging/Remote.Logging.h"
#include "uicore/dialogs/Dialogs.Messages.h"
#include "uicore/dialogs/Messaging.Messages.h"

#include <QCoreApplication>

using namespace RemoteLog;

namespace {
// The recorder writes a confirmed question down with the bus's answer Ok; a replay's pre-set Ok confirms
// as Yes does.
bool Confirms(TDialogResult result)
{
    return result == drYes || result == drOk;
}

// The cast relies on the bus calling back with messages of the very class registered here by
// typeid. The number returned is what Release needs later.
template <class TMessage>
int Intercept(std::function<void(TMessage &)> answer)
{
    return TMessageManagerRemote::Instance().Intercept(
        typeid(TMessage), [answer = std::move(answer)](QObject *, TMessageRemote &message) {
            answer(static_cast<TMessage &>(message));
        });
}

template <class TMessage>
int Silence()
{
    return TMessageManagerRemote::Instance().Intercept(typeid(TMessage), [](QObject *, TMessageRemote &) {});
}

// Emptying the list turns a second release into a no-op and lets BeginRemote, which tests for an
// empty list, intercept again.
void Release(std::vector<int> &interceptions)
{
    for (const int interception : interceptions)
        TMessageManagerRemote::Instance().ReleaseIntercept(interception);
    interceptions.clear();
}

QString Tr(const char *text)
{
    return QCoreApplication::translate("Remote.MessageHandler", text);
}
} // namespace

TStdRemoteMessageHandler::~TStdRemoteMessageHandler()
{
    // The callbacks hold this, so they have to be off the bus before the object is gone.
    Release(FInterceptions);
}

void TStdRemoteMessageHandler::BeginRemote()
{
    // A second set would overwrite the numbers of the first, which could then no longer be
    // released.
    if (!FInterceptions.empty())
        return;
    FInterceptions = {
        Silence<TDlgMessage>(),
        Silence<TDlgMessageWarning>(),
        Silence<TDlgMessageError>(),
        Silence<TDlgMessageException>(),
        Intercept<TDlgMessageExt>([this](TDlgMessageExt &m) {
            // The stored answer goes out before the field is refilled from this message's buttons.
            // With drNo pre-set and Yes, No and Cancel offered, this message gets drNo and the
            // next one drYes; without a Yes button, drOk would be left.
            m.ModalResult = FDialogResultDialog;
            FDialogResultDialog = m.Value.Buttons.contains(mbYes) ? drYes : drOk;
        }),
        Intercept<TDlgMessageConfirm>([this](TDlgMessageConfirm &m) {
            m.Confirmed = Confirms(FDialogResultConfirm);
            FDialogResultConfirm = drYes;
        }),
        Intercept<TDlgMessageFileDlg>([this](TDlgMessageFileDlg &m) {
            m.ModalResult = FDialogResultFileDld;
            FDialogResultFileDld = drYes;
        }),
    };
}

void TStdRemoteMessageHandler::EndRemote()
{
    Release(FInterceptions);
}

void TStdRemoteMessageHandler::SetDialogResult(const QString &dialogName, TDialogResult value)
{
    if (dialogName == QLatin1String(TDlgMessageExt::Name))
        FDialogResultDialog = value;
    else if (dialogName == QLatin1String(TDlgMessageConfirm::Name))
        FDialogResultConfirm = value;
    else if (dialogName == QLatin1String(TDlgMessageFileDlg::Name))
        FDialogResultFileDld = value;
}

TDlgRemoteMessageHandler::~TDlgRemoteMessageHandler()
{
    EndRemote();
}

void TDlgRemoteMessageHandler::BeginRemote()
{
    // Zero stands for no interception, so the code counts on the bus handing out other numbers.
    if (FInterception)
        return;
    FInterception = Intercept<TDlgMessageConfirmExt>([this](TDlgMessageConfirmExt &m) {
        m.Confirmed = Confirms(FDialogResultConfirm);
        FDialogResultConfirm = drYes;
    });
}

void TDlgRemoteMessageHandler::EndRemote()
{
    if (FInterception)
        TMessageManagerRemote::Instance().ReleaseIntercept(FInterception);
    FInterception = 0;
}

void TDlgRemoteMessageHandler::SetDialogResult(const QString &dialogName, TDialogResult value)
{
    if (dialogName == QLatin1String(TDlgMessageConfirmExt::Name))
        FDialogResultConfirm = value;
}

TRemoteMessageHandler &TRemoteMessageHandler::Instance()
{
    // The dialog bus is made first, so that it is destroyed after this handler at the process's end: a
    // client that never released the handler leaves interceptions that its destructor takes off the bus.
    TMessageManagerRemote::Instance();
    static TRemoteMessageHandler instance;
    return instance;
}

void TRemoteMessageHandler::BeginRemote()
{
    // The old count decides: the first client sees 0 and goes on, a second sees 1, leaves 2 and
    // returns.
    if (FClients++ > 0)
        return;
    FStdHandler.BeginRemote();
    FDlgHandler.BeginRemote();
}

void TRemoteMessageHandler::EndRemote()
{
    // From two clients, the first end leaves 1 and returns, the second reaches 0 and releases.
    // Testing for zero first keeps an end without a begin from driving the count below zero.
    if (FClients == 0 || --FClients > 0)
        return;
    FStdHandler.EndRemote();
    FDlgHandler.EndRemote();
}

void TRemoteMessageHandler::SetDialogResult(const QString &dialogName, TDialogResult value)
{
    FStdHandler.SetDialogResult(dialogName, value);
    FDlgHandler.SetDialogResult(dialogName, value);
}

// While remote, the three questions take the stored answers and the last message reaches nobody,
// so the test runs through without a window.
void RunRemoteDialogTest()
{
    const TModalResult answer =
        TDlgMessageExt::SendMessage(nullptr, {QString(),
                                              QString(),
                                              Tr("Die Test Aktion ist nur für den Entwickler, Fortsetzen ?"),
                                              mtWarning,
                                              {mbYes, mbNo, mbCancel},
                                              mbNo});
    LogRemoteFmt(lrTest, QStringLiteral("Dialog => %s "),
                 {TDialogResultStrings::AsString(static_cast<TDialogResult>(answer))});
    const bool confirmed =
        TDlgMessageConfirm::SendMessage(nullptr, {Tr("Soll fortgesetzt werden"), false, mbYes});
    LogRemoteFmt(lrTest, QStringLiteral("Confirm => %s "),
                 {confirmed ? QStringLiteral("Yes") : QStringLiteral("No")});
    const TModalResult file = TDlgMessageFileDlg::SendMessage(nullptr, {Tr("Test für \"%s\" Datei-Dialog"),
                                                                        QStringLiteral("C:\\Projekte"),
                                                                        mfNorm,
                                                                        mtInformation,
                                                                        {mbYes, mbNo},
                                                                        mbYes});
    LogRemoteFmt(lrTest, QStringLiteral("FileDlg => %s "),
                 {TDialogResultStrings::AsString(static_cast<TDialogResult>(file))});
    TDlgMessage::SendMessage(nullptr, Tr("Test für Meldung"));
}
