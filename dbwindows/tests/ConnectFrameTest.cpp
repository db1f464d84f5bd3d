/*
 * Drives the connection frame with clicks and keys and checks the record it builds. The fixture
 * makes a frame for connecting or for creating a database and keeps the last completeness report
 * in Valid. A test fills the frame with InitControls, changes fields, and then looks at
 * BuildConnect for the result and at Valid for whether the input would do. The central rule is
 * that a stored protected password survives only while server, source and user stay as stored.
 */
#include "DbWindowsTestSupport.h"

#include "dbwindows/Data.ConnectFrame.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A full server record with a protected password and no plain one, so a test can tell which of the
// two the frame passes on.
TConnectInfo ServerRecord(TConnection kind, const QString &source)
{
    TConnectInfo info;
    info.ConnectType = TConnectNames::Type(kind);
    info.Source = source;
    info.Catalog = QStringLiteral("Werk");
    info.User = QStringLiteral("pruefer");
    info.Encrypted = QStringLiteral("v1:0123456789abcdefghijklmnopqrstuvwxyz");
    return info;
}

// The frame as a user clicks it, with the last report of completeness.
class ConnectFrame : public testing::Test
{
protected:
    void Make(TFrameConnectNew::TUse use)
    {
        Frame = std::make_unique<TFrameConnectNew>(use);
        // SetOnValid reports false at once, as the last test shows. Valid is therefore false from
        // here on, and a later true must come from the frame's own check of its fields.
        Frame->SetOnValid([this](bool complete) { Valid = complete; });
        Frame->resize(520, 260);
        Frame->show();
    }
    void ClickKind(TConnection kind)
    {
        // A button's id is the place of its kind in this frame's Kinds(), not the value of the
        // enum.
        Click(Frame->RadioProvider()->button(TConnectNames::ConnIndex(kind, Frame->Kinds())));
    }

    std::unique_ptr<TFrameConnectNew> Frame;
    bool Valid = true;
};

TEST_F(ConnectFrame, AStoredProtectedPasswordShowsAPlaceholderAndIsKeptUntilTheAccountChanges)
{
    Make(TFrameConnectNew::fuConnect);
    const TConnectInfo stored = ServerRecord(connMSSQL, QStringLiteral("dbhost"));
    Frame->InitControls(stored);
    Frame->ShowFrame();
    // The field shows the first 16 characters of the protected password; BuildConnect must not
    // hand them on as a typed one.
    EXPECT_EQ(Frame->EditPW()->text(), stored.Encrypted.left(16));
    EXPECT_EQ(Frame->EditServer()->text(), QStringLiteral("dbhost"));
    EXPECT_TRUE(Valid);
    // OK without touching the password: the stored protected one goes on, no plain one.
    TConnectInfo built = Frame->BuildConnect();
    EXPECT_EQ(built.Encrypted, stored.Encrypted);
    EXPECT_TRUE(built.Password.isEmpty());
    EXPECT_EQ(built.Source, QStringLiteral("dbhost"));
    EXPECT_EQ(built.Catalog, QStringLiteral("Werk"));
    EXPECT_EQ(built.User, QStringLiteral("pruefer"));

    // Each change of the account or the server forgets it, so a password has to be typed.
    for (QLineEdit *edit : {Frame->EditServer(), Frame->EditUser()}) {
        // Filled anew in each round, since the round before has dropped the protected password and
        // typed a plain one.
        Frame->InitControls(stored);
        Frame->ShowFrame();
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_X);
        built = Frame->BuildConnect();
        EXPECT_TRUE(built.Encrypted.isEmpty()) << edit->objectName().toStdString();
        TypeInto(Frame->EditPW(), QStringLiteral("geheim"));
        EXPECT_EQ(Frame->BuildConnect().Password, QStringLiteral("geheim"));
    }
    // Hiding the frame empties the password field.
    Frame->HideFrame();
    EXPECT_TRUE(Frame->EditPW()->text().isEmpty());
}

TEST_F(ConnectFrame, ChangingTheDataSourceForgetsTheStoredPassword)
{
    Make(TFrameConnectNew::fuConnect);
    Frame->InitControls(ServerRecord(connODBC, QStringLiteral("Quelle")));
    EXPECT_FALSE(Frame->BuildConnect().Encrypted.isEmpty());
    EXPECT_EQ(Frame->ComboDSN()->currentText(), QStringLiteral("Quelle"));
    EXPECT_TRUE(Frame->ComboDSN()->isVisible());
    EXPECT_FALSE(Frame->EditServer()->isVisible());
    // For ODBC the source combo takes the place of the server field, so a new source has the
    // effect of a new server.
    TypeInto(Frame->ComboDSN()->lineEdit(), QStringLiteral("Andere"));
    const TConnectInfo built = Frame->BuildConnect();
    EXPECT_TRUE(built.Encrypted.isEmpty());
    EXPECT_EQ(built.Source, QStringLiteral("Andere"));
}

TEST_F(ConnectFrame, EachKindEnablesItsFieldsAndJudgesTheInputComplete)
{
    Make(TFrameConnectNew::fuConnect);
    // The first two flags say which fields are enabled, Odbc that the source combo is shown in
    // place of the server field.
    struct Case
    {
        TConnection Kind;
        bool DbName;
        bool Account;
        bool Odbc;
    };
    for (const Case &c : {Case{connMSSQL, true, true, false}, Case{connOracle, false, true, false},
                          Case{connMySQL, true, true, true}, Case{connSQLite, true, false, false},
                          Case{connODBC, true, true, true}}) {
        SCOPED_TRACE(TConnectNames::Name(c.Kind).toStdString());
        // The SQLite round empties the name, so it is typed before each kind is clicked.
        TypeInto(Frame->EditDbName(), QStringLiteral("MorvelData"));
        ClickKind(c.Kind);
        EXPECT_EQ(Frame->Connection(), c.Kind);
        EXPECT_EQ(Frame->EditDbName()->isEnabled(), c.DbName);
        // The casts give the list one element type, which the label and the line edits do not have
        // by themselves.
        for (QWidget *account :
             {static_cast<QWidget *>(Frame->LabelAccount()), static_cast<QWidget *>(Frame->EditUser()),
              static_cast<QWidget *>(Frame->EditPW()), static_cast<QWidget *>(Frame->EditServer())})
            EXPECT_EQ(account->isEnabled(), c.Account) << account->objectName().toStdString();
        EXPECT_EQ(Frame->ComboDSN()->isVisible(), c.Odbc);
        EXPECT_EQ(Frame->EditServer()->isVisible(), !c.Odbc);
        if (c.Kind == connOracle) {
            EXPECT_EQ(Frame->EditServer()->text(), QStringLiteral("orclpdb"));
            EXPECT_TRUE(Frame->BuildConnect().Catalog.isEmpty());
        }
        if (c.Kind == connSQLite) {
            EXPECT_TRUE(Frame->EditServer()->text().isEmpty());
            EXPECT_TRUE(Valid);
            // A file database needs only its name.
            TypeInto(Frame->EditDbName(), QString());
            EXPECT_FALSE(Valid);
        }
        // Name and account stay as they are, so the server alone decides here: empty gives false,
        // "dbhost" gives true again.
        if (c.Kind == connMSSQL) {
            TypeInto(Frame->EditServer(), QString());
            EXPECT_FALSE(Valid);
            TypeInto(Frame->EditServer(), QStringLiteral("dbhost"));
            EXPECT_TRUE(Valid);
        }
    }
}

TEST_F(ConnectFrame, ANewDatabaseIsASQLiteFileByDefaultAndNeverAnAccessFile)
{
    Make(TFrameConnectNew::fuCreate);
    EXPECT_TRUE(Frame->Kinds().contains(connSQLite));
    EXPECT_FALSE(Frame->Kinds().contains(connAccess));
    Frame->InitControls({});
    EXPECT_EQ(Frame->Connection(), connSQLite);
    EXPECT_EQ(Frame->EditDbName()->text(), QStringLiteral("MorvelData"));
    EXPECT_TRUE(Valid);
    const TConnectInfo built = Frame->BuildConnect();
    EXPECT_EQ(built.ConnectType.DataBase, dbSQLite);
    EXPECT_EQ(built.Catalog, QStringLiteral("MorvelData"));
    SaveShot(*Frame, QStringLiteral("ConnectFrame-Create"));

    // Without a stored connection the connect window proposes a MySQL database "MorvelData".
    Make(TFrameConnectNew::fuConnect);
    Frame->InitControls({});
    EXPECT_EQ(Frame->Connection(), connMySQL);
    EXPECT_EQ(Frame->EditDbName()->text(), QStringLiteral("MorvelData"));
}

TEST_F(ConnectFrame, SettingTheEventReportsIncompleteAtOnce)
{
    Make(TFrameConnectNew::fuCreate);
    Frame->InitControls({});
    // Starts as true while the fields are complete, so the false can come from nothing but the
    // call of SetOnValid.
    bool reported = true;
    Frame->SetOnValid([&reported](bool complete) { reported = complete; });
    EXPECT_FALSE(reported);
}

} // namespace
