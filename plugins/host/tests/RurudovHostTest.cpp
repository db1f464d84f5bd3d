/*
 * Loads the Rurudov plug-in library and exercises it first through its bare exports, then through
 * TProgramPlugIns, which passes menu, dialog and data calls on to it. The registry is the shared
 * state: tests put settings there before they create the host object, and the option dialog writes
 * the user's choices back. Label data comes from a file or from a pseudo-terminal pair in the
 * printer's place, where text written on the master side arrives at the port the plug-in opened.
 */
#include "box/transport/tests/PtyPair.h"
#include "foundation/registry/Registry.h"
#include "foundation/registry/tests/TempHives.h"
#include "plugins/host/PlugIn.Program.h"
#include "plugins/host/RForms.h"
#include "testsupport/WaitFor.h"
#include "ui/controls/FormManager.h"
#include "ui/tests/Screenshot.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLibrary>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {
const QString Folder = QStringLiteral(MORV_RURUDOV_FOLDER);
// Holds the plug-in's settings; the tests use the values Active, File, Port and Kunde below it.
const QString Key = QStringLiteral("Software\\Quarnetix\\Morvellant\\Rurudov");

void Store(const QString &name, const QString &value)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(Key, true));
    reg.WriteString(name, value);
}

// Answers an empty text when the key cannot be opened.
QString Stored(const QString &name)
{
    TRegistry reg;
    QString value;
    if (reg.OpenKey(Key, false))
        reg.ReadString(name, value);
    return value;
}

class RurudovHostTest : public testing::Test
{
protected:
    // Hives is a member and so is already set up when this body writes. The check is an EXPECT
    // because ASSERT returns a value-less return, which a constructor does not allow in
    // GoogleTest.
    RurudovHostTest()
    {
        TRegistry reg;
        EXPECT_TRUE(reg.OpenKey(Key, true));
        reg.WriteInteger(QStringLiteral("Active"), 1);
    }

    TempHives Hives;
};

// The library as the host finds it: its exports by name, its version resource, its two interfaces.
TEST_F(RurudovHostTest, TheLibraryKeepsTheContract)
{
    QLibrary library(Folder + QStringLiteral("Rurudov.so"));
    ASSERT_TRUE(library.load()) << library.errorString().toStdString();
    const auto check = reinterpret_cast<TCheckPlugInVers>(library.resolve("CheckPlugInVers"));
    const auto version = reinterpret_cast<TGetFileVersion>(library.resolve("GetFileVersion"));
    const auto query = reinterpret_cast<TQueryInterface>(library.resolve("QueryInterface"));
    ASSERT_TRUE(check && version && query);
    // The neighbours 8 and 10 are refused: the version must match exactly, a newer one is no
    // substitute.
    EXPECT_FALSE(check(8));
    EXPECT_TRUE(check(9));
    EXPECT_FALSE(check(10));
    TVersion file;
    version(&file);
    EXPECT_EQ(file, (TVersion{1, 8, 0, 31}));
    IClientCmmd *cmmd = nullptr;
    IClientData *data = nullptr;
    query(&cmmd, &data);
    EXPECT_TRUE(cmmd && data);
    EXPECT_EQ(library.resolve("ExpandLineTemplate"), nullptr) << "only the contract is exported";
}

// The option dialog inside the host: it shows the settings, the rule switches the count on and off,
// and OK stores what the user chose; the port chosen there then reads the label from the printer.
TEST_F(RurudovHostTest, TheOptionDialogSetsThePortOnWhichTheLabelArrives)
{
    // Declared first and so destroyed last, after the plug-in host that reads from it.
    PtyPair printer;
    QWidget mainWindow;
    mainWindow.resize(800, 600);
    TFormManager::Create(QStringLiteral("Main"), &mainWindow,
                         QStringLiteral("Software\\Quarnetix\\Morvellant\\Windows\\"));
    // On leaving the test plugIns goes first, then the manager, then the window.
    const auto freeManager = qScopeGuard([] { TFormManager::Free(); });
    TProgramPlugIns plugIns(Folder, &mainWindow);
    ASSERT_TRUE(plugIns.List().Exist(1));
    // The file version 1, 8, 0, 31 reads "1.8.31" here; the third number, 0, does not appear.
    EXPECT_EQ(plugIns.List().Find(1)->Version(), QStringLiteral("1.8.31"));
    EXPECT_EQ(plugIns.List().Activations(), 4u);

    TPlugInMenuItem item;
    // Plug-in 1, entry 0. It is the only entry, so asking for entry 1 below answers false.
    ASSERT_TRUE(plugIns.GetMenu(1, 0, item));
    EXPECT_EQ(item.Caption, QStringLiteral("Rurudov Optionen"));
    EXPECT_EQ(item.Hint, QStringLiteral("Einstellungen für Rurudoven"));
    EXPECT_EQ(item.Menu, 1);
    EXPECT_EQ(item.ImageIndex, 43);
    EXPECT_FALSE(plugIns.GetMenu(1, 1, item));

    // An ASSERT inside the timer function leaves only that function, so this flag tells the test
    // body that the dialog really came up.
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto *form = qobject_cast<TRemoteForm *>(QApplication::activeModalWidget());
        ASSERT_TRUE(form);
        seen = true;
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Rurudov Optionen"));
        auto *rule = form->findChild<QComboBox *>(QStringLiteral("ComboBoxRegel"));
        auto *count = form->findChild<QLineEdit *>(QStringLiteral("NumEditAnzahl"));
        // Only Active has been stored so far, so the values checked from here on are the plug-in's
        // defaults.
        EXPECT_EQ(rule->currentIndex(), 1);
        EXPECT_FALSE(count->isEnabled()) << "the count serves the third rule only";
        EXPECT_EQ(form->findChild<QLineEdit *>(QStringLiteral("EditKunde"))->text(), QStringLiteral("%1 %2"));
        EXPECT_EQ(form->findChild<QComboBox *>(QStringLiteral("ComboBoxBaud"))->currentText(),
                  QStringLiteral("9600"));
        EXPECT_EQ(form->findChild<QComboBox *>(QStringLiteral("ComboBoxStop"))->currentIndex(), 0);
        EXPECT_EQ(form->findChild<QComboBox *>(QStringLiteral("ComboBoxData"))->currentText(),
                  QStringLiteral("8"));
        EXPECT_EQ(form->findChild<QComboBox *>(QStringLiteral("ComboBoxStop"))->toolTip(),
                  QStringLiteral("Anzahl der Stoppbits"));
        Keep(*form, "RurudovDlg-Filter");
        // The count follows the rule at once, without OK: index 2, the third rule, enables it, and
        // index 1 disables it again.
        rule->setCurrentIndex(2);
        EXPECT_TRUE(count->isEnabled());
        rule->setCurrentIndex(1);
        EXPECT_FALSE(count->isEnabled());
        auto *pages = form->findChild<QTabWidget *>(QStringLiteral("PageControl"));
        pages->setCurrentIndex(1);
        Keep(*form, "RurudovDlg-Felder");
        auto *customer = form->findChild<QLineEdit *>(QStringLiteral("EditKunde"));
        // Selected first so that the typed text replaces "%1 %2" and is not added to it.
        customer->selectAll();
        QTest::keyClicks(customer, QStringLiteral("%2 / %1"));
        pages->setCurrentIndex(2);
        auto *port = form->findChild<QComboBox *>(QStringLiteral("ComboBoxPort"));
        // The combo box must be editable, as lineEdit() is null otherwise; the path is typed in,
        // not picked from the list.
        port->lineEdit()->selectAll();
        QTest::keyClicks(port->lineEdit(), printer.SlavePath());
        Keep(*form, "RurudovDlg-Port");
        QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("ButtonOk")), Qt::LeftButton);
    });
    // Blocks until the timer function has clicked OK, so the registry can be read right after it.
    plugIns.HandleMenu(1, 0);
    ASSERT_TRUE(seen);
    EXPECT_EQ(Stored(QStringLiteral("Kunde")), QStringLiteral("%2 / %1"));
    EXPECT_EQ(Stored(QStringLiteral("Port")), printer.SlavePath());

    // Cancel keeps everything.
    QTimer::singleShot(0, [&] {
        auto *form = qobject_cast<TRemoteForm *>(QApplication::activeModalWidget());
        ASSERT_TRUE(form);
        // Page 2 was open when OK was clicked, and the next dialog starts there.
        EXPECT_EQ(form->findChild<QTabWidget *>(QStringLiteral("PageControl"))->currentIndex(), 2)
            << "the page shown last";
        form->findChild<QLineEdit *>(QStringLiteral("EditKunde"))->setText(QStringLiteral("verworfen"));
        QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("ButtonCancel")), Qt::LeftButton);
    });
    plugIns.HandleMenu(1, 0);
    EXPECT_EQ(Stored(QStringLiteral("Kunde")), QStringLiteral("%2 / %1"));

    ASSERT_TRUE(plugIns.Connect(1, 0));
    printer.WriteMaster("T:F;1;Firma Muster\r\nT:F;2;Halle 3\r\nohne Kennung\r\n");
    // Three lines were sent, but the one without the "T:F;" mark does not count.
    EXPECT_EQ(plugIns.GetInfo(1, woAnzahl), 2);
    EXPECT_EQ(plugIns.GetData(1, woKunde), QStringLiteral("Halle 3 / Firma Muster"));
    plugIns.Disconnect(1, 0);
}

TEST_F(RurudovHostTest, ALabelFileNeedsNoPort)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Etikett.txt"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("T:F;1;Kunde A\nT:F;2;B\n");
    }
    Store(QStringLiteral("File"), path);
    // A port that does not exist shows that it is left alone: the next test gets an error for this
    // same name, while here Connect just answers false.
    Store(QStringLiteral("Port"), QStringLiteral("/dev/ttyRurudovFehlt"));
    TProgramPlugIns plugIns(Folder, nullptr);
    EXPECT_FALSE(plugIns.Connect(1, 0)) << "no port is opened";
    EXPECT_EQ(plugIns.GetInfo(1, woAnzahl), 2);
    // With the default "%1 %2", "Kunde A" and "B" join to "Kunde A B".
    EXPECT_EQ(plugIns.GetData(1, woKunde), QStringLiteral("Kunde A B"));
}

// The message crosses the library boundary in a failed result and is raised again on the host side
// as EPlugInError.
TEST_F(RurudovHostTest, APortErrorBecomesTheHostsError)
{
    Store(QStringLiteral("Port"), QStringLiteral("/dev/ttyRurudovFehlt"));
    TProgramPlugIns plugIns(Folder, nullptr);
    try {
        plugIns.Connect(1, 0);
        // Reached only when Connect did not throw.
        ADD_FAILURE() << "no error";
    } catch (const EPlugInError &error) {
        EXPECT_EQ(
            error.message(),
            QStringLiteral("Der Port \"/dev/ttyRurudovFehlt\" für den Rurudov-Drucker ist nicht vorhanden."));
    }
}
} // namespace
