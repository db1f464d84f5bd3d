#pragma once

#include "ui/controls/OCForm.h"
#include "uicore/dialogs/Messaging.Types.h"

class QLineEdit;

// The login of the result database's server: account and password, asked for by the connection through
// the dialog bus. The record travels through one record of the unit, because the form manager makes and
// shows the window by its name "Login". Main thread only.
class TFormLogin : public TFormOC
{
    Q_OBJECT

public:
    explicit TFormLogin(QWidget *parent = nullptr);

    // Shows "Login" modally with the record; true on OK, the record then holds what the user entered.
    static bool Prompt(TLogin &login);

    QLineEdit *EditUserName() const { return FEditUserName; }
    QLineEdit *EditPassword() const { return FEditPassword; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QLineEdit *FEditUserName;
    QLineEdit *FEditPassword;
};

// Answers the login requests of the dialog bus with the login window while the object lives.
class TLoginHandler
{
public:
    TLoginHandler();
    ~TLoginHandler();
    TLoginHandler(const TLoginHandler &) = delete;
    TLoginHandler &operator=(const TLoginHandler &) = delete;

private:
    int FSubscription;
};
