/*
 * Edits one connection record: the chosen kind decides which fields are shown, enabled and
 * required, and BuildConnect turns the fields back into a record. Choosing a kind runs SetKind and
 * then ProviderChanged, which ends in Changed and so in Check, where completeness is reported.
 * Edits of source and user also pass through Changed, which drops the stored protected password,
 * while a new database name goes straight to Check. Code that loads a record must therefore set
 * the protected password after the kind has been selected.
 */
#include "dbwindows/Data.ConnectFrame.h"

#include "foundation/base/ClassesX.EnumInfo.h"
#include "foundation/base/OdbcUtils.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Access files open only through an ODBC driver for them, which few machines have.
bool AccessInstalled()
{
    const QStringList installed = TProviderNames::Installed();
    // One driver name of either provider is enough. The comparison is exact, including upper and
    // lower case.
    for (TAdoProvider provider : {adoProvMsAce, adoProvMsJet}) {
        for (const TProviderDriver &driver : TProviderNames::Names(provider)) {
            if (installed.contains(QString::fromLatin1(driver.Name)))
                return true;
        }
    }
    return false;
}

// The set also fixes the numbering of the radio buttons, since a button's id is the position of
// its kind in it. It must not change once the buttons exist.
TConnections OfferedKinds(TFrameConnectNew::TUse use)
{
    TConnections kinds{connMSSQL, connOracle, connMySQL, connSQLite, connODBC};
    if (use == TFrameConnectNew::fuConnect && AccessInstalled())
        kinds.include(connAccess);
    return kinds;
}

// The data sources of both scopes: on this system a user's own odbc.ini holds them as often as the
// system's. MariaDB's driver is named after it, not after MySQL.
QStringList DataSources(TConnection kind)
{
    QStringList all;
    ListOdbcDataSources(all, osAll, QString());
    if (kind != connMySQL)
        return all;
    QStringList mysql;
    ListOdbcDataSources(mysql, osAll, QStringLiteral("MySQL"));
    QStringList maria;
    ListOdbcDataSources(maria, osAll, QStringLiteral("MariaDB"));
    QStringList sources;
    // Filtering the full list keeps its order and prevents a source found by both queries from
    // being added twice. With A, B, C in all, C in mysql and A in maria, the result is A, C.
    for (const QString &name : all) {
        if (mysql.contains(name) || maria.contains(name))
            sources << name;
    }
    return sources;
}

QLineEdit *MakeEdit(QWidget *parent, const char *name, const char *hint)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    // The hints contain umlauts and are read as UTF-8, while the object names are plain ASCII.
    edit->setToolTip(QString::fromUtf8(hint));
    return edit;
}

} // namespace

TFrameConnectNew::TFrameConnectNew(TUse use, QWidget *parent)
    : QWidget(parent), FUse(use), FKinds(OfferedKinds(use)),
      FBoxProvider(new QGroupBox(QStringLiteral("Provider"), this)), FRadioProvider(new QButtonGroup(this)),
      FEditDbName(MakeEdit(this, "EditDbName", "")),
      FLabelAccount(new QLabel(QStringLiteral("Benutzer-Konto für Morvellant"), this)),
      FEditUser(MakeEdit(this, "EditUser", "Datenbank-Benutzer für Morvellant")),
      FEditPW(MakeEdit(this, "EditPW", "Passwort vom Morvellant-Konto")),
      FEditServer(MakeEdit(this, "EditServer", "Host-Name vom Datenbank-Server")),
      FLabelServer(new QLabel(QStringLiteral("Server:"), this)),
      FLabelDSN(new QLabel(QStringLiteral("Datenquelle:"), this)), FComboDSN(new QComboBox(this))
{
    setObjectName(QStringLiteral("FrameConnectNew"));
    FBoxProvider->setObjectName(QStringLiteral("RadioProvider"));
    FBoxProvider->setToolTip(QStringLiteral("Wahl des Providers"));
    auto *radios = new QVBoxLayout(FBoxProvider);
    const QStringList names = TConnectNames::Assign(FKinds);
    for (int i = 0; i < names.size(); ++i) {
        auto *button = new QRadioButton(names[i], FBoxProvider);
        // Named by its kind ("RadioMySQL", "RadioSQLite" ...), so that remote calls and scripts reach it.
        button->setObjectName(QStringLiteral("Radio") +
                              TEnumInfo<TConnection>::Name(TConnectNames::Connection(i, FKinds)).mid(4));
        // The id is the kind's position in FKinds, the order the captions came in. Connection and
        // ConnIndex translate between the two.
        FRadioProvider->addButton(button, i);
        radios->addWidget(button);
    }
    // Toggled, not clicked: a provider checked by the keyboard or by a remote call is chosen as well. SetKind
    // names the kind before it checks the button, so its own check is not taken for a new choice.
    connect(FRadioProvider, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        // An exclusive group reports the button that loses its check as well as the one that gains
        // it; checked singles out the latter.
        const TConnection kind = TConnectNames::Connection(id, FKinds);
        if (checked && kind != FConnection)
            SelectKind(kind);
    });
    FEditPW->setEchoMode(QLineEdit::Password);
    FComboDSN->setObjectName(QStringLiteral("ComboDSN"));
    FComboDSN->setToolTip(QStringLiteral("Datenquelle (ODBC-Name)"));
    // A MySQL or MariaDB server may also be named directly, by host or socket.
    FComboDSN->setEditable(true);
    // Otherwise Enter would add the typed text to the list, and DsnChanged would then take a typed
    // server for a listed data source.
    FComboDSN->setInsertPolicy(QComboBox::NoInsert);

    auto *grid = new QGridLayout(this);
    grid->addWidget(FBoxProvider, 0, 0, 6, 1);
    grid->addWidget(new QLabel(use == fuCreate ? QStringLiteral("Name der neuen Datenbank")
                                               : QStringLiteral("Name der Datenbank"),
                               this),
                    0, 1, 1, 2);
    grid->addWidget(FEditDbName, 1, 1, 1, 2);
    grid->addWidget(FLabelServer, 2, 1);
    grid->addWidget(FEditServer, 2, 2);
    // Shares its cells with the server row above. ProviderChanged shows one pair and hides the
    // other.
    grid->addWidget(FLabelDSN, 2, 1);
    grid->addWidget(FComboDSN, 2, 2);
    grid->addWidget(FLabelAccount, 3, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Benutzer:"), this), 4, 1);
    grid->addWidget(FEditUser, 4, 2);
    grid->addWidget(new QLabel(QStringLiteral("Passwort:"), this), 5, 1);
    grid->addWidget(FEditPW, 5, 2);
    grid->setColumnStretch(2, 1);

    // The password field is not connected: BuildConnect finds out whether it was edited by
    // comparing its text with the placeholder.
    connect(FEditUser, &QLineEdit::textChanged, this, &TFrameConnectNew::Changed);
    connect(FEditServer, &QLineEdit::textChanged, this, &TFrameConnectNew::Changed);
    connect(FComboDSN, &QComboBox::currentTextChanged, this, &TFrameConnectNew::DsnChanged);
    connect(FEditDbName, &QLineEdit::textChanged, this, &TFrameConnectNew::Check);
    // Checks the button without adapting the fields. That happens once InitControls or SelectKind
    // runs ProviderChanged.
    SetKind(use == fuCreate ? connSQLite : connMySQL);
}

void TFrameConnectNew::ShowFrame()
{
    if (!FEncripted.isEmpty())
        FEditPW->setText(Placeholder());
}

void TFrameConnectNew::HideFrame()
{
    // FEncripted is left as it is, so ShowFrame can put the placeholder back when the frame
    // appears again.
    FEditPW->clear();
}

// A record with a provider and a kind the frame offers fills the fields. Any other record leads to
// the default kind, a default database name and an empty password.
void TFrameConnectNew::InitControls(const TConnectInfo &info)
{
    const TConnection kind = TConnectNames::Encode(info.ConnectType);
    if (info.ConnectType.Provider != adoProvNone && FKinds.contains(kind)) {
        // The record's server and user are put in after the kind's proposals, which would replace them.
        SelectKind(kind);
        {
            // With these signals blocked, setting the source and the user starts neither
            // DsnChanged, which could replace the user, nor Changed.
            const QSignalBlocker blockDsn(FComboDSN);
            const QSignalBlocker blockServer(FEditServer);
            const QSignalBlocker blockUser(FEditUser);
            if (TConnectNames::IsOdbcConnect(kind))
                FComboDSN->setEditText(info.Source);
            else if (!TConnectNames::IsFileConnect(kind))
                FEditServer->setText(info.Source);
            FEditDbName->setText(info.DatabaseName());
            FEditUser->setText(info.User);
        }
        // The blocked fields have reported nothing, so completeness is determined here.
        Check();
        FEditPW->setText(info.Password);
        // A plain password takes precedence, and the protected one is used only without it. It is
        // stored this late because SelectKind ends in Changed, which clears FEncripted.
        if (info.Password.isEmpty()) {
            FEncripted = info.Encrypted;
            FEditPW->setText(Placeholder());
        }
    } else {
        SetKind(FUse == fuCreate ? connSQLite : connMySQL);
        FEditDbName->setText(QStringLiteral("MorvelData"));
        FEditPW->clear();
        // Runs after the defaults are in place, so that its closing check sees the database name.
        ProviderChanged();
    }
}

TConnectInfo TFrameConnectNew::BuildConnect() const
{
    TConnectInfo info;
    info.ConnectType = TConnectNames::Type(FConnection);
    // For a file kind ProviderChanged has emptied the server field, so the source comes out empty.
    info.Source = TConnectNames::IsOdbcConnect(FConnection) ? FComboDSN->currentText() : FEditServer->text();
    // Oracle gets no catalog, in line with the disabled name field and with Check, which does not
    // ask for a name.
    if (info.ConnectType.Provider != adoProvOracle)
        info.Catalog = FEditDbName->text();
    info.User = FEditUser->text();
    // A field that still shows the placeholder counts as untouched, and the protected password is
    // passed on in full, not just the 16 characters shown. Any other text is taken as a plain
    // password.
    if (!FEncripted.isEmpty() && FEditPW->text() == Placeholder())
        info.Encrypted = FEncripted;
    else
        info.Password = FEditPW->text();
    return info;
}

void TFrameConnectNew::SetOnValid(TValidEvent event)
{
    FOnValid = std::move(event);
    if (FOnValid)
        FOnValid(false);
}

void TFrameConnectNew::SelectKind(TConnection kind)
{
    // The kind must be set first, because ProviderChanged reads FConnection to decide what to
    // show.
    SetKind(kind);
    ProviderChanged();
}

void TFrameConnectNew::SetKind(TConnection kind)
{
    FConnection = kind;
    if (QAbstractButton *button = FRadioProvider->button(TConnectNames::ConnIndex(kind, FKinds)))
        button->setChecked(true);
}

void TFrameConnectNew::ProviderChanged()
{
    const bool file = TConnectNames::IsFileConnect(FConnection);
    const bool odbc = TConnectNames::IsOdbcConnect(FConnection);
    {
        const QSignalBlocker blockServer(FEditServer);
        const QSignalBlocker blockUser(FEditUser);
        if (FConnection == connOracle)
            FEditServer->setText(QStringLiteral("orclpdb"));
        // File connections use neither server nor account. Leftovers of the previous kind are
        // removed so that BuildConnect does not carry them into the record.
        if (file) {
            FEditServer->clear();
            FEditUser->clear();
            FEditPW->clear();
        }
    }
    if (odbc) {
        // Clearing and refilling change the current text several times. Blocking holds back those
        // steps, and DsnChanged is called once at the end instead.
        const QSignalBlocker blockDsn(FComboDSN);
        const QString typed = FComboDSN->currentText();
        FComboDSN->clear();
        FComboDSN->addItems(DataSources(FConnection));
        // The choice falls in this order: a source named exactly like the text in the box, for
        // MySQL the first source whose user is the one compared below, the typed text itself, and
        // last the first entry. With sources A and B and B in the box, chosen is 1. An empty list
        // and an empty box give -1, no selection.
        int chosen = FComboDSN->findText(typed);
        if (chosen < 0 && FConnection == connMySQL) {
            for (int i = 0; i < FComboDSN->count() && chosen < 0; ++i) {
                if (GetOdbcDsnUser(FComboDSN->itemText(i), ocmBoth) == QLatin1String("Morvellant"))
                    chosen = i;
            }
        }
        if (chosen < 0 && !typed.isEmpty())
            FComboDSN->setEditText(typed);
        else
            FComboDSN->setCurrentIndex(chosen < 0 && FComboDSN->count() > 0 ? 0 : chosen);
    }
    FEditDbName->setEnabled(FConnection != connOracle);
    for (QWidget *account : {static_cast<QWidget *>(FLabelAccount), static_cast<QWidget *>(FEditServer),
                             static_cast<QWidget *>(FEditUser), static_cast<QWidget *>(FEditPW)})
        account->setEnabled(!file);
    FComboDSN->setVisible(odbc);
    FLabelDSN->setVisible(odbc);
    FEditServer->setVisible(!odbc);
    FLabelServer->setVisible(!odbc);
    // Both ways end in Changed. An ODBC kind takes the detour through DsnChanged so that the user
    // of the data source is filled in first.
    if (odbc)
        DsnChanged();
    else
        Changed();
}

void TFrameConnectNew::DsnChanged()
{
    const QString source = FComboDSN->currentText();
    // Runs on each change of the text, so typing the full name of a listed source counts as
    // picking it and replaces the user with the one stored there. An empty box clears the user.
    const QString user = FComboDSN->findText(source) >= 0 ? GetOdbcDsnUser(source, ocmBoth) : QString();
    // A server typed by hand keeps the user typed for it.
    if (FComboDSN->findText(source) >= 0 || source.isEmpty()) {
        const QSignalBlocker blockUser(FEditUser);
        FEditUser->setText(user);
    }
    Changed();
}

void TFrameConnectNew::Changed()
{
    // The protected password belongs to the source and user it was stored with, so it is forgotten
    // as soon as one of them changes.
    FEncripted.clear();
    Check();
}

void TFrameConnectNew::Check()
{
    // ODBC kinds need a data source or typed server, SQL Server and Oracle a server, the remaining
    // kinds no source. A database name is needed except for Oracle. SQL Server with a server but
    // no name is incomplete, while Oracle with just its proposed server is complete. User and
    // password are not required.
    bool sourceGiven = true;
    if (TConnectNames::IsOdbcConnect(FConnection))
        sourceGiven = !FComboDSN->currentText().isEmpty();
    else if (FConnection == connMSSQL || FConnection == connOracle)
        sourceGiven = !FEditServer->text().isEmpty();
    const bool complete = sourceGiven && (FConnection == connOracle || !FEditDbName->text().isEmpty());
    if (FOnValid)
        FOnValid(complete);
}
