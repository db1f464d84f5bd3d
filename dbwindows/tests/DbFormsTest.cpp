/*
 * Drives the login, connection, creation and replication windows the way a user would, then checks
 * the window, the stored connection and the files or rows that result. For a modal window a test
 * first arms a handler with WhenModal and then makes the call that opens it; the handler types and
 * clicks while that call is still waiting, and its closing click lets the call return. Windows
 * opened by name through the form manager are kept after closing, so their state carries over to
 * the next use within a test. The connection behind GetDataBuild() and the .udl files in
 * CommonDataFolder() are the state the windows and the checks share.
 */
#include "DbWindowsTestSupport.h"
#include "database/tests/DataTestSupport.h"

#include "app/main/Main.Dialogs.h"
#include "database/Data.Reply.h"
#include "dbwindows/Data.ConnectEdit.h"
#include "dbwindows/Data.ConnectFrame.h"
#include "dbwindows/Data.CreateDatabase.h"
#include "dbwindows/Data.ReplyForm.h"
#include "dbwindows/DbWindows.h"
#include "foundation/base/Global.h"
#include "foundation/registry/tests/TempHives.h"
#include "testsupport/MariaDbServer.h"
#include "testsupport/WaitFor.h"
#include "ui/controls/FormManager.h"
#include "uicore/dialogs/Messaging.Dialogs.h"
#include "uicore/mvc/Remote.Entries.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

namespace {

// The database windows registered by name with a form manager over a main window, the login answered
// by the login window, the other questions of the bus by the test.
class DbForms : public DataBusTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes first, then the manager, because both registrations below need it
        // to enter their windows by name.
        DataBusTest::SetUp();
        Manager = TFormManager::Create(QStringLiteral("Main"), &MainWindow,
                                       QStringLiteral("Software\\Quarnetix\\Morvellant\\Windows\\"));
        TDialogs::RegisterDialogs(*Manager);
        RegisterDbForms(*Manager);
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the manager goes while MainWindow, the parent it was given,
        // still exists, since members are destroyed only after TearDown. Manager is not to be used
        // after this call.
        TFormManager::Free();
        DataBusTest::TearDown();
    }
    // The connect window by its name, shown modally; action runs inside.
    TModalResult ShowConnect(const std::function<void(TFormConnectEdit *)> &action)
    {
        // Has to be armed before ShowForm, which returns only when the modal window has closed. So
        // action must end with a click that closes the window, and its checks run before ShowForm
        // hands back the result.
        WhenModal<TFormConnectEdit>(action);
        return Manager->ShowForm(QStringLiteral("Connect"), QString());
    }

    // Declared first, so it is constructed before the other members here and destroyed after them.
    TempHives Hives;
    QWidget MainWindow;
    TFormManager *Manager = nullptr;
    TLoginHandler LoginHandler;
};

TEST_F(DbForms, LoginProposesTheAccountAndHandsBackWhatWasTyped)
{
    TLogin login;
    // Only the password is preset. The user name stays empty, which is the case where the window
    // fills in its own proposal.
    login.Password = QStringLiteral("alt");
    WhenModal<TFormLogin>([](TFormLogin *form) {
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Datenbank Verbindung"));
        EXPECT_EQ(form->EditUserName()->text(), QStringLiteral("Morvellant"));
        EXPECT_EQ(form->EditPassword()->text(), QStringLiteral("alt"));
        SaveShot(*form, QStringLiteral("Login"));
        TypeInto(form->EditPassword(), QStringLiteral("neu"));
        Click(form->ButtonOk());
    });
    // Asked over the bus as the connection asks.
    EXPECT_TRUE(TMessageDlg::Login(login));
    EXPECT_EQ(login.UserName, QStringLiteral("Morvellant"));
    EXPECT_EQ(login.Password, QStringLiteral("neu"));
    // The closed window is still found under its name, because the manager keeps it. QPointer
    // turns null if the widget is deleted, so the assertion below also proves that it is alive.
    const QPointer<QWidget> form = Manager->FormLook(QStringLiteral("Login")).Form();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->parentWidget(), &MainWindow);
    // The kept window must not hold the typed password after it was handed back. The cast is
    // unchecked and relies on "Login" being the name of a TFormLogin.
    EXPECT_TRUE(static_cast<TFormLogin *>(form.data())->EditPassword()->text().isEmpty());

    // A known user stays; Cancel answers false.
    login = {QStringLiteral("pruefer"), QString()};
    WhenModal<TFormLogin>([](TFormLogin *form) {
        EXPECT_EQ(form->EditUserName()->text(), QStringLiteral("pruefer"));
        Click(form->ButtonCancel());
    });
    EXPECT_FALSE(TMessageDlg::Login(login));
}

TEST_F(DbForms, TheConnectListChoosesTheStoredConnectionAndOpensAChosenOneWithBothFiles)
{
    TDataBuild &build = GetDataBuild();
    const TConnectInfo first = SQLiteInfo(QStringLiteral("Erste"));
    const TConnectInfo second = SQLiteInfo(QStringLiteral("Zweite"));
    TDataMain::CreateDataBase(first);
    TDataMain::CreateDataBase(second);
    // The order matters: the connection opened last becomes the stored one, so the list must come
    // up with "Zweite" chosen.
    build.Open(first, TDataConnect::NextUdlFileName());
    build.Open(second, TDataConnect::NextUdlFileName());
    // Closed so that Connected() further down can only be true through the window's OK.
    build.Close();
    const QString firstFile = CommonDataFolder() + QStringLiteral("Morvellant 1.udl");
    ASSERT_TRUE(QFile::exists(firstFile));

    EXPECT_EQ(ShowConnect([](TFormConnectEdit *form) {
                  EXPECT_FALSE(form->NewMode());
                  EXPECT_EQ(form->ButtonNew()->text(), QStringLiteral("Neue Verbindung  >>"));
                  EXPECT_FALSE(form->Frame()->isVisible());
                  QTreeView *list = form->ListView();
                  const QAbstractItemModel *rows = list->model();
                  // The stored connection is the second's numbered copy: each database once.
                  ASSERT_EQ(rows->rowCount(), 2);
                  EXPECT_EQ(rows->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Quelle"));
                  // The stored connection (second) is chosen.
                  EXPECT_GE(form->Agent().Selected(), 1);
                  EXPECT_EQ(list->currentIndex().siblingAtColumn(0).data().toString(),
                            QStringLiteral("Zweite"));
                  EXPECT_TRUE(form->ButtonOk()->isEnabled());
                  SaveShot(*form, QStringLiteral("Connect-List"));
                  // The first by a click, then OK.
                  int row = -1;
                  // The condition row < 0 keeps the first match if the name should occur more than
                  // once; -1 is left when it is not found.
                  for (int i = 0; i < rows->rowCount(); ++i) {
                      if (rows->index(i, 0).data().toString() == QLatin1String("Erste") && row < 0)
                          row = i;
                  }
                  // Stops before -1 is used as a row. A fatal assertion leaves just this lambda;
                  // the test body itself goes on.
                  ASSERT_GE(row, 0);
                  // Remote control reads the list by the database's name.
                  TAgentItem *remote = TRemoteEntries::Instance().FindAgent(QStringLiteral("Connections"));
                  ASSERT_NE(remote, nullptr);
                  EXPECT_EQ(remote->Agent(), &form->Agent());
                  QVariant source;
                  // The agent must give the same text under the entry "Source" as the list shows
                  // in column 2, headed "Quelle".
                  EXPECT_TRUE(
                      form->Agent().GetEntry(QStringLiteral("Erste"), QStringLiteral("Source"), row, source));
                  EXPECT_EQ(source.toString(), rows->index(row, 2).data().toString());
                  EXPECT_FALSE(source.toString().isEmpty());
                  // visualRect gives viewport coordinates, so the click goes to the viewport and
                  // not to the view itself.
                  const QRect rect = list->visualRect(rows->index(row, 0));
                  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
                  // Selected() counts from 1 and uses 0 for no choice, while model rows count from
                  // 0: row 0 is selection 1.
                  EXPECT_EQ(form->Agent().Selected(), row + 1);
                  Click(form->ButtonOk());
              }),
              mrOk);
    EXPECT_TRUE(build.Connected());
    EXPECT_EQ(build.ConnectInfo().Source, first.Source);
    // Choosing a list entry also rewrites the stored connection, not just the open one.
    EXPECT_EQ(build.LoadUDL(TDataConnect::UdlFileName()).Source, first.Source);
    // Still three files: the stored connection and the two numbered copies from the Open calls
    // above. Connecting to a listed database adds no further copy.
    EXPECT_EQ(QDir(CommonDataFolder()).entryList({QStringLiteral("*.udl")}).size(), 3);
}

TEST_F(DbForms, WithoutAChoiceTheListKeepsOkDisabledAndTheNewModeMakesTheStoredConnection)
{
    const TConnectInfo made = SQLiteInfo(QStringLiteral("Neu"));
    // The database has to exist beforehand, because the connection window opens a database and
    // does not create one.
    TDataMain::CreateDataBase(made);
    EXPECT_EQ(ShowConnect([](TFormConnectEdit *form) {
                  // No stored connection: a list entry without record, none chosen.
                  EXPECT_EQ(form->Agent().Selected(), 0);
                  EXPECT_FALSE(form->ButtonOk()->isEnabled());
                  // Taken before the switch, to show that the window grows when the frame for a
                  // new connection appears.
                  const int listHeight = form->height();
                  Click(form->ButtonNew());
                  EXPECT_TRUE(form->NewMode());
                  EXPECT_EQ(form->ButtonNew()->text(), QStringLiteral("Neue Verbindung  <<"));
                  EXPECT_FALSE(form->ListView()->isEnabled());
                  EXPECT_GT(form->height(), listHeight);
                  TFrameConnectNew *frame = form->Frame();
                  // Button ids are positions in the frame's own list of kinds, not the enum
                  // values, so ConnIndex translates connSQLite into the id for this frame.
                  Click(frame->RadioProvider()->button(TConnectNames::ConnIndex(connSQLite, frame->Kinds())));
                  // Emptying the name shows that OK depends on it: disabled without a name,
                  // enabled again once "Neu" is typed.
                  TypeInto(frame->EditDbName(), QString());
                  EXPECT_FALSE(form->ButtonOk()->isEnabled());
                  TypeInto(frame->EditDbName(), QStringLiteral("Neu"));
                  EXPECT_TRUE(form->ButtonOk()->isEnabled());
                  SaveShot(*form, QStringLiteral("Connect-New"));
                  Click(form->ButtonOk());
              }),
              mrOk);
    // Kept with its new connection for the next time.
    ASSERT_NE(Manager->FormLook(QStringLiteral("Connect")).Form(), nullptr);
    EXPECT_TRUE(
        static_cast<TFormConnectEdit *>(Manager->FormLook(QStringLiteral("Connect")).Form())->NewMode());
    TDataBuild &build = GetDataBuild();
    EXPECT_TRUE(build.Connected());
    // Only the bare name "Neu" was typed; the stored source must equal the one SQLiteInfo built
    // for that name.
    EXPECT_EQ(build.LoadUDL(TDataConnect::UdlFileName()).Source, made.Source);
    // No numbered copy.
    EXPECT_EQ(QDir(CommonDataFolder()).entryList({QStringLiteral("*.udl")}).size(), 1);
}

TEST_F(DbForms, ConnectSwitchesToTheMariaDbServerAndAWrongPasswordBringsUpTheLogin)
{
    // A non-empty text is the reason for skipping, and it is passed on to the test report.
    if (!MariaDbSkipped().isEmpty())
        GTEST_SKIP() << MariaDbSkipped().toStdString();
    TConnectInfo server = MariaDbInfo(NewCatalog());
    server.Password = TMariaDbServer::Password();
    TDataMain::CreateDataBase(server);
    // Builds the handler for one connection attempt. The inner lambda takes password by value,
    // because the parameter is gone by the time the window opens; server may be a reference, since
    // it lives to the end of the test.
    const auto connectTo = [&server](const QString &password) {
        return [&server, password](TFormConnectEdit *form) {
            // The window was kept in the new-connection mode after the first time.
            if (!form->NewMode())
                Click(form->ButtonNew());
            TFrameConnectNew *frame = form->Frame();
            Click(frame->RadioProvider()->button(TConnectNames::ConnIndex(connMySQL, frame->Kinds())));
            // lineEdit() is null for a combo box that is not editable, so this relies on the
            // source field allowing free text.
            TypeInto(frame->ComboDSN()->lineEdit(), server.Source);
            TypeInto(frame->EditDbName(), server.Catalog);
            TypeInto(frame->EditUser(), server.User);
            TypeInto(frame->EditPW(), password);
            Click(form->ButtonOk());
        };
    };
    // Right at once.
    EXPECT_EQ(ShowConnect(connectTo(TMariaDbServer::Password())), mrOk);
    EXPECT_TRUE(GetDataBuild().Connected());
    EXPECT_EQ(GetDataBuild().DataBase(), dbMySQL);
    EXPECT_EQ(Prompts, 0);
    // Closed after each attempt, so that the next Connected() speaks for the next attempt alone.
    GetDataBuild().Close();

    // Again: the stored protected password shows as 16 placeholder characters and OK opens with it.
    EXPECT_EQ(ShowConnect([](TFormConnectEdit *form) {
                  ASSERT_TRUE(form->NewMode());
                  const QString shown = form->Frame()->EditPW()->text();
                  EXPECT_EQ(shown.size(), 16);
                  // The placeholder is the start of the stored encrypted text, not part of the
                  // password. OK with this text untouched must still open the connection.
                  EXPECT_EQ(shown, GetDataBuild().LoadUDL(TDataConnect::UdlFileName()).Encrypted.left(16));
                  Click(form->ButtonOk());
              }),
              mrOk);
    EXPECT_TRUE(GetDataBuild().Connected());
    EXPECT_EQ(Prompts, 0);
    GetDataBuild().Close();

    // Wrong: the login window asks, and the right password there opens.
    int logins = 0;
    // Armed ahead of the connection window's handler although it runs later: handlers are picked
    // by window type, so both can wait at the same time.
    WhenModal<TFormLogin>([&logins](TFormLogin *login) {
        ++logins;
        EXPECT_EQ(login->EditUserName()->text(), TMariaDbServer::User());
        TypeInto(login->EditPassword(), TMariaDbServer::Password());
        Click(login->ButtonOk());
    });
    EXPECT_EQ(ShowConnect(connectTo(QStringLiteral("falsch"))), mrOk);
    // Exactly one question: the right password typed there is enough, and the login does not come
    // up again.
    EXPECT_EQ(logins, 1);
    EXPECT_TRUE(GetDataBuild().Connected());
}

TEST_F(DbForms, CreationMakesASQLiteDatabaseInThreeStepsAndStoresItWithANumberedCopy)
{
    QStringList captions;
    // Carries the window out of the handler, so that it can be compared with the one the manager
    // keeps.
    TDialogCreateDatabase *window = nullptr;
    WhenModal<TDialogCreateDatabase>([&](TDialogCreateDatabase *form) {
        window = form;
        EXPECT_EQ(form->Mode(), TDialogCreateDatabase::dmParameter);
        EXPECT_EQ(form->Frame()->Connection(), connSQLite);
        EXPECT_TRUE(form->ButtonCancel()->isEnabled());
        SaveShot(*form, QStringLiteral("Creation-Parameter"));
        TypeInto(form->Frame()->EditDbName(), QStringLiteral("Frisch"));
        // The window hears the steps first; the captions are taken after it.
        const int step = TMsgCreationStep::Subscribe(
            [&captions, form](QObject *, TMsgCreationStep &) { captions << form->windowTitle(); });
        // The whole creation runs inside this click, so the result page can be checked directly
        // afterwards.
        Click(form->ButtonOk());
        // The subscriber holds a reference to the local captions and must not outlive this test;
        // the second creation below is not recorded either.
        TMsgCreationStep::Unsubscribe(step);
        EXPECT_EQ(form->Mode(), TDialogCreateDatabase::dmResult);
        EXPECT_EQ(form->ButtonOk()->text(), QStringLiteral("Fertig"));
        EXPECT_FALSE(form->ButtonCancel()->isVisible());
        EXPECT_EQ(form->ProgressBar()->value(), form->ProgressBar()->maximum());
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Datenbankerstellung"));
        // The typed name "Frisch" is completed to folder plus "Frisch.sqlite", and the message
        // names that full path.
        EXPECT_EQ(form->TextResult()->text(),
                  QStringLiteral("Die Datenbank \"%1Frisch.sqlite\" konnte erfolgreich erstellt werden")
                      .arg(CommonDataFolder()));
        SaveShot(*form, QStringLiteral("Creation-Result"));
        // The same button, now labelled "Fertig", closes the window with mrOk.
        Click(form->ButtonOk());
    });
    EXPECT_EQ(Manager->ShowForm(QStringLiteral("Creation"), QString()), mrOk);
    // Guards the calls of first() and last() below, which need a non-empty list.
    ASSERT_FALSE(captions.isEmpty());
    // One caption for each step counted, so no step went by without updating the title.
    EXPECT_EQ(captions.size(), Steps);
    EXPECT_EQ(captions.last(), QStringLiteral("Datenbankerstellung (100 %)"));
    EXPECT_TRUE(captions.first().startsWith(QStringLiteral("Datenbankerstellung (")));
    const QString file = CommonDataFolder() + QStringLiteral("Frisch.sqlite");
    EXPECT_TRUE(QFile::exists(file));
    TDataBuild &build = GetDataBuild();
    EXPECT_TRUE(build.Connected());
    EXPECT_EQ(build.Version(), 26);
    EXPECT_EQ(build.LoadUDL(TDataConnect::UdlFileName()).Source, file);
    EXPECT_EQ(build.LoadUDL(CommonDataFolder() + QStringLiteral("Morvellant 1.udl")).Source, file);
    // Hidden, kept for the next use, and back at its first step.
    ASSERT_TRUE(window);
    // The pointer is still valid here because the manager hides the window instead of deleting it.
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(Manager->FormLook(QStringLiteral("Creation")).Form(), window);

    // Creating over an existing file shows the error and stays at the parameters.
    WhenModal<TDialogCreateDatabase>([this](TDialogCreateDatabase *form) {
        EXPECT_EQ(form->Mode(), TDialogCreateDatabase::dmParameter);
        TypeInto(form->Frame()->EditDbName(), QStringLiteral("Frisch"));
        Click(form->ButtonOk());
        // After the failure the window is back at the parameters with Cancel enabled, so the user
        // can choose another name or give up.
        EXPECT_EQ(form->Mode(), TDialogCreateDatabase::dmParameter);
        EXPECT_TRUE(form->ButtonCancel()->isEnabled());
        Click(form->ButtonCancel());
    });
    EXPECT_NE(Manager->ShowForm(QStringLiteral("Creation"), QString()), mrOk);
    EXPECT_TRUE(Creation.last().startsWith(QStringLiteral("Error "))) << Creation.join(u'|').toStdString();
}

// A record without provider is completed in the program's connection dialog before anything is made.
TEST_F(DbForms, ACreationWithoutProviderAsksTheConnectionDialog)
{
    // This dialog is recognised by its object name, and the handlers treat it as a plain QDialog.
    const auto isDataLink = [](QWidget *modal) { return modal->objectName() == QLatin1String("DataLink"); };
    // Rejecting the dialog must end the creation before its first step, hence Steps stays 0.
    WhenModal(isDataLink, [](QWidget *modal) { static_cast<QDialog *>(modal)->reject(); });
    TDataMain::CreateDataBase({});
    EXPECT_EQ(Steps, 0);

    WhenModal(isDataLink, [](QWidget *modal) {
        // findChild gives null when the dialog has no such frame, so it is checked before use.
        auto *frame = modal->findChild<TFrameConnectNew *>();
        ASSERT_TRUE(frame);
        Click(frame->RadioProvider()->button(TConnectNames::ConnIndex(connSQLite, frame->Kinds())));
        TypeInto(frame->EditDbName(), QStringLiteral("Verknuepft"));
        SaveShot(*modal, QStringLiteral("DataLink"));
        Click(modal->findChild<QPushButton *>(QStringLiteral("ButtonOk")));
    });
    TDataMain::CreateDataBase({});
    EXPECT_GT(Steps, 0);
    EXPECT_TRUE(QFile::exists(CommonDataFolder() + QStringLiteral("Verknuepft.sqlite")));
}

// The replication window stays open while "Datenbank erzeugen" and "Datenbank verbinden" change the
// stored connection; its title names the database its export reads and its import replaces.
TEST_F(DbForms, TheReplicationWindowNamesTheDatabaseTheConnectionWindowsChose)
{
    const TConnectInfo first = SQLiteInfo(QStringLiteral("Erste"));
    TDataMain::CreateDataBase(first);
    GetDataBuild().Open(first, QString());
    // Not modal: the call returns at once, needs no handler, and leaves the window open during the
    // two modal ones that follow.
    Manager->ShowForm(QStringLiteral("Reply"), QString());
    auto *reply = static_cast<TFormDataReply *>(Manager->FormLook(QStringLiteral("Reply")).Form());
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->windowTitle().toStdString(), "Datenbank Replikation [Erste]");

    WhenModal<TDialogCreateDatabase>([](TDialogCreateDatabase *form) {
        TypeInto(form->Frame()->EditDbName(), QStringLiteral("Zweite"));
        // The first click creates the database and moves on to the result page; the second, on the
        // same button, closes the window.
        Click(form->ButtonOk());
        Click(form->ButtonOk());
    });
    ASSERT_EQ(Manager->ShowForm(QStringLiteral("Creation"), QString()), mrOk);
    EXPECT_TRUE(reply->isVisible());
    // The open window has to follow the change by itself; nothing here shows it again. The added
    // word tells in a failure which of the two changes was missed.
    EXPECT_EQ(reply->windowTitle().toStdString(), "Datenbank Replikation [Zweite]") << "made";

    EXPECT_EQ(ShowConnect([](TFormConnectEdit *form) {
                  // No check of NewMode() is needed as in the MariaDB test, because this is the
                  // first use of the connection window here and it starts with the list.
                  Click(form->ButtonNew());
                  TFrameConnectNew *frame = form->Frame();
                  Click(frame->RadioProvider()->button(TConnectNames::ConnIndex(connSQLite, frame->Kinds())));
                  TypeInto(frame->EditDbName(), QStringLiteral("Erste"));
                  Click(form->ButtonOk());
              }),
              mrOk);
    EXPECT_EQ(reply->windowTitle().toStdString(), "Datenbank Replikation [Erste]") << "connected";
    SaveShot(*reply, QStringLiteral("Reply-Connected"));
}

TEST_F(DbForms, ReplyExportsTheSQLiteDataAndImportsItIntoMariaDb)
{
    if (!MariaDbSkipped().isEmpty())
        GTEST_SKIP() << MariaDbSkipped().toStdString();
    const TConnectInfo source = SQLiteInfo(QStringLiteral("Quelle"));
    TDataMain::CreateDataBase(source);
    // One customer and one project that refers to it by Id 7: two records, the number that both
    // the export and the import must report.
    RunOnFile(source.Source, QStringLiteral("INSERT INTO Customer (Id, Label) VALUES (7, 'Sieben')"));
    RunOnFile(source.Source, QStringLiteral("INSERT INTO Project (Id, Customer, Label) VALUES (4, 7, 'P')"));
    TDataBuild &build = GetDataBuild();
    build.Open(source, QString());
    // Opening made this the stored connection; the window below takes its title from it although
    // the connection is closed again.
    build.Close();

    // Built directly on the stack and not through the manager, so the test owns the window and can
    // match its save dialog by pointer.
    TFormDataReply form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Datenbank Replikation [Quelle]"));
    // Deletes the folder and the exported file when the test ends.
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Daten.xml"));
    // The save dialog as the user fills it.
    WhenModal([&form](QWidget *modal) { return modal == form.SaveDialog(); },
              [&file](QWidget *modal) {
                  auto *dialog = static_cast<QFileDialog *>(modal);
                  // With the focus in the name field, the field's completion works on the listing
                  // still being read and can leave the dialog open after the accept (one run in two).
                  if (QWidget *focus = dialog->focusWidget())
                      focus->clearFocus();
                  dialog->selectFile(file);
                  // accept() is protected in QFileDialog but public in QDialog, hence the cast.
                  // The call is virtual, so the file dialog's own version still runs.
                  static_cast<QDialog *>(dialog)->accept();
              });
    form.show();
    // Returns only after the save dialog was answered and the file written, so the count can be
    // read next.
    Click(form.ButtonSaveToXml());
    EXPECT_EQ(form.NumEditSave()->text(), QStringLiteral("2"));
    EXPECT_TRUE(QFile::exists(file));
    SaveShot(form, QStringLiteral("Reply"));

    TConnectInfo target = MariaDbInfo(NewCatalog());
    target.Password = TMariaDbServer::Password();
    TDataMain::CreateDataBase(target);
    // Makes the new, empty MariaDB catalog the current connection, so that the import goes there
    // and not back into the SQLite file.
    build.Open(target, QString());
    form.LoadFromXml(file);
    EXPECT_EQ(form.NumEditLoad()->text(), QStringLiteral("2"));
    // Opened again without a record, which takes the stored connection, so that the query runs on
    // the import's target.
    build.Open();
    QSqlQuery query(build.Connection().Database());
    ASSERT_TRUE(query.exec(QStringLiteral("SELECT Label FROM Customer")));
    // A fresh result stands before its first row; value() gives data only after next() succeeded.
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value(0).toString(), QStringLiteral("Sieben"));
}

} // namespace
