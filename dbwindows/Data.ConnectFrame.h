#pragma once

#include "dbaccess/Db.ConnectNames.h"

#include <QWidget>

#include <functional>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;

// The frame that edits a connection record for the connect and the creation windows: the kind of
// connection, the database name, the server or ODBC data source and the account. A stored protected
// password is kept as it is while the account is untouched; the password field then shows a placeholder
// of 16 characters of it. Main thread only.
class TFrameConnectNew : public QWidget
{
    Q_OBJECT

public:
    // Whom the frame serves: a new database is never an Access file and is a SQLite file by default.
    enum TUse
    {
        fuConnect,
        fuCreate
    };
    using TValidEvent = std::function<void(bool complete)>;

    explicit TFrameConnectNew(TUse use, QWidget *parent = nullptr);

    // The kinds the frame offers, in the order of their buttons.
    const TConnections &Kinds() const { return FKinds; }
    TConnection Connection() const { return FConnection; }
    // Puts the placeholder of the stored protected password into the password field.
    void ShowFrame();
    // Empties the password field.
    void HideFrame();
    void InitControls(const TConnectInfo &info);
    TConnectInfo BuildConnect() const;
    // Stores the event and reports incomplete input at once.
    void SetOnValid(TValidEvent event);
    // Picks the kind as a click on its button does.
    void SelectKind(TConnection kind);

    QLineEdit *EditDbName() const { return FEditDbName; }
    QLineEdit *EditUser() const { return FEditUser; }
    QLineEdit *EditPW() const { return FEditPW; }
    QLineEdit *EditServer() const { return FEditServer; }
    QComboBox *ComboDSN() const { return FComboDSN; }
    QLabel *LabelAccount() const { return FLabelAccount; }
    QButtonGroup *RadioProvider() const { return FRadioProvider; }

private:
    QString Placeholder() const { return FEncripted.left(16); }
    void SetKind(TConnection kind);
    void ProviderChanged();
    void DsnChanged();
    void Changed();
    void Check();

    TUse FUse;
    TConnections FKinds;
    TConnection FConnection = connMySQL;
    QString FEncripted;
    TValidEvent FOnValid;
    QGroupBox *FBoxProvider;
    QButtonGroup *FRadioProvider;
    QLineEdit *FEditDbName;
    QLabel *FLabelAccount;
    QLineEdit *FEditUser;
    QLineEdit *FEditPW;
    QLineEdit *FEditServer;
    QLabel *FLabelServer;
    QLabel *FLabelDSN;
    QComboBox *FComboDSN;
};
