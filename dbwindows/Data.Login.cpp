/*
 * Asks for account and password in a window that the form manager shows by name, and answers the
 * bus's login requests with it. Prompt places the caller's record in the shared Login, showEvent
 * copies it into the fields, hideEvent copies the fields back, and Prompt returns the result.
 * Since there is one shared record, prompts must not be nested.
 */
#include "dbwindows/Data.Login.h"

#include "ui/controls/FormManager.h"
#include "uicore/dialogs/Messaging.Messages.h"

#include <QFormLayout>
#include <QLineEdit>

namespace {
// The record of the running prompt; the window reads it when shown and writes it back when hidden.
TLogin Login;
} // namespace

TFormLogin::TFormLogin(QWidget *parent)
    : TFormOC(parent), FEditUserName(new QLineEdit(ClientArea())), FEditPassword(new QLineEdit(ClientArea()))
{
    setObjectName(QStringLiteral("Login"));
    setWindowTitle(QStringLiteral("Datenbank Verbindung"));
    setToolTip(QStringLiteral("Login für Datenbankverbindung"));
    FEditUserName->setObjectName(QStringLiteral("EditUserName"));
    FEditUserName->setToolTip(QStringLiteral("Kontoname für Morvellant"));
    FEditPassword->setObjectName(QStringLiteral("EditPassword"));
    FEditPassword->setToolTip(QStringLiteral("Passwort für Morvellant"));
    FEditPassword->setEchoMode(QLineEdit::Password);
    auto *layout = new QFormLayout(ClientArea());
    layout->addRow(QStringLiteral("Konto:"), FEditUserName);
    layout->addRow(QStringLiteral("Passwort:"), FEditPassword);
}

bool TFormLogin::Prompt(TLogin &login)
{
    Login = login;
    TFormManager *manager = TFormManager::Instance();
    // Without a form manager nothing is shown: the result is false and the record comes back as it
    // was.
    const bool ok = manager && manager->ShowForm(QStringLiteral("Login"), QString()) == mrOk;
    // Copied back after a cancel too, so callers must go by the result, not by the record.
    login = Login;
    Login.Password.fill(QChar(0));
    Login = {};
    return ok;
}

void TFormLogin::showEvent(QShowEvent *event)
{
    UpdatePanelOC(*this, palette().color(QPalette::Midlight));
    // Without an account name the default is offered and gets the focus; with one, the focus goes
    // to the password.
    FEditUserName->setText(Login.UserName.isEmpty() ? QStringLiteral("Morvellant") : Login.UserName);
    FEditPassword->setText(Login.Password);
    (Login.UserName.isEmpty() ? FEditUserName : FEditPassword)->setFocus();
    TFormOC::showEvent(event);
}

void TFormLogin::hideEvent(QHideEvent *event)
{
    Login.UserName = FEditUserName->text();
    Login.Password = FEditPassword->text();
    // The field is emptied only after its text has been copied to the record.
    FEditPassword->clear();
    TFormOC::hideEvent(event);
}

TLoginHandler::TLoginHandler()
    : FSubscription(TDlgMessageLogin::Subscribe([](QObject *, TDlgMessageLogin &message) {
          TLogin login = message.Value;
          message.Confirmed = TFormLogin::Prompt(login);
          message.Login = login;
      }))
{}

TLoginHandler::~TLoginHandler()
{
    TDlgMessageLogin::Unsubscribe(FSubscription);
}
