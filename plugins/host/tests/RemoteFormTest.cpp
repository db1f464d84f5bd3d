/*
 * Drives a remote dialog form the way a plug-in does, through IRemoteHost, and checks the values,
 * error texts and events that come back. The client logs each event as one line of text, so a test
 * can compare a whole run with a list of strings. Most tests build the form directly and call it
 * without running an event loop. The last one goes through THostCommand::ExecDialog, which blocks
 * in a modal loop, so a timer queued beforehand plays the user. The German texts expected here are
 * those that the form and the host show without a translator.
 */
#include "plugins/host/PlugIn.HostCommand.h"
#include "plugins/host/RForms.h"
#include "testsupport/Caught.h"
#include "testsupport/WaitFor.h"
#include "ui/controls/Edits.h"
#include "ui/controls/FormManager.h"
#include "ui/controls/RadioGroup.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <gtest/gtest.h>

#include <functional>

namespace {
// Set by the build. ExecDialog looks for "<ClassName>.ui" in this folder, so it must hold the form
// of TTestDlg and must not hold one named TFehlt.
const QString DataFolder = QStringLiteral(MORV_TEST_DATA);

// A plug-in's dialog client that records the events and runs what the test gives it on create and
// destroy.
class RecordingClient : public IRemoteClient
{
public:
    TPiStatus EventOnCreate(const QString &name, const QString &className, IRemoteHost *host) override
    {
        return Record("create", name, className, host, OnCreate);
    }
    TPiStatus EventOnDestroy(const QString &name, const QString &className, IRemoteHost *host) override
    {
        return Record("destroy", name, className, host, OnDestroy);
    }
    TPiStatus EventOnClose(const QString &name, const QString &className, IRemoteHost *host,
                           bool &canClose) override
    {
        // The answer travels through the reference, apart from the status: a refused close is
        // still a successful call, and it is logged like a granted one.
        canClose = MayClose;
        return Record("close", name, className, host, {});
    }
    TPiStatus EventOnClick(const QString &name, const QString &className, IRemoteHost *host) override
    {
        return Record("click", name, className, host, {});
    }
    TPiStatus EventOnChange(const QString &name, const QString &className, IRemoteHost *host) override
    {
        return Record("change", name, className, host, {});
    }

    // One line for each event in order of arrival: event, name, class name, for example "click
    // ButtonKlick QPushButton". For the form itself the name is the dialog's class name, as in
    // "create TTestDlg TRemoteForm".
    QStringList Events;
    bool MayClose = true;
    // May stay empty; Record then only logs the event.
    std::function<void(IRemoteHost &)> OnCreate;
    std::function<void(IRemoteHost &)> OnDestroy;

private:
    // Logs first and acts second, so the event is in the list even when the action throws.
    TPiStatus Record(const char *event, const QString &name, const QString &className, IRemoteHost *host,
                     const std::function<void(IRemoteHost &)> &action)
    {
        // The arg call with three texts fills the markers in one pass, so a "%2" inside a name
        // would not be taken for a marker.
        Events << QStringLiteral("%1 %2 %3").arg(QLatin1String(event), name, className);
        // An exception from the action, such as the one PlugInValue raises on a failed result,
        // ends here and goes back to the form as a failed status.
        return PlugInCall([&] {
            if (action)
                action(*host);
        });
    }
};

class RemoteFormTest : public testing::Test
{
protected:
    // The caller owns the form. As a local of the test body it is destroyed before the fixture, so
    // the Client whose address it was given outlives it.
    std::unique_ptr<TRemoteForm> Create()
    {
        return std::unique_ptr<TRemoteForm>(
            TRemoteForm::CreateRemote(DataFolder, nullptr, &Client, QStringLiteral("TTestDlg")));
    }

    // New for each test, so Events starts out empty.
    RecordingClient Client;
};

// The same property call acts differently by the class of the control it finds. Values are set
// through the host and read back from the widget or the host; a control without the property must
// answer a failure that names its class, its name and the property.
TEST_F(RemoteFormTest, PropertiesByControlClass)
{
    auto form = Create();
    // The create event arrives while the form is being made, so it is logged before the first
    // property call.
    EXPECT_EQ(Client.Events, QStringList("create TTestDlg TRemoteForm"));
    IRemoteHost &host = *form;

    // A memo has lines but no text.
    ASSERT_FALSE(host.SetItemsProp(QStringLiteral("Memo"), QStringLiteral("eins\r\nzwei\n")).Failed);
    // Two rules at once: the name is found regardless of case, and "eins\r\nzwei\n" comes back
    // with plain "\n" and no empty last line.
    EXPECT_EQ(PlugInValue(host.GetItemsProp(QStringLiteral("memo"))), QStringLiteral("eins\nzwei"));
    const TPiResult<QString> text = host.GetTextProp(QStringLiteral("Memo"));
    EXPECT_TRUE(text.Failed);
    EXPECT_EQ(
        text.Error,
        QStringLiteral(
            "Die QPlainTextEdit-Komponente \"Memo\" oder ihre Text Eigenschaft ist nicht implementiert"));

    // A control in a panel on a tab page is found by its name.
    ASSERT_FALSE(host.SetTextProp(QStringLiteral("EditImPanel"), QStringLiteral("tief")).Failed);
    EXPECT_EQ(form->findChild<QLineEdit *>(QStringLiteral("EditImPanel"))->text(), QStringLiteral("tief"));
    // Setting a text through the host raises the change event too, so a client that sets a text in
    // its own change handler will be called again.
    EXPECT_EQ(Client.Events.last(), QStringLiteral("change EditImPanel QLineEdit"));

    ASSERT_FALSE(host.SetCheckedProp(QStringLiteral("CheckBox"), true).Failed);
    EXPECT_TRUE(PlugInValue(host.GetCheckedProp(QStringLiteral("CheckBox"))));
    ASSERT_FALSE(host.SetNumProp(QStringLiteral("NumEdit"), 17).Failed);
    EXPECT_EQ(form->findChild<TNumEdit *>(QStringLiteral("NumEdit"))->Value(), 17);
    ASSERT_FALSE(host.SetRealProp(QStringLiteral("RealEdit"), 2.5).Failed);
    EXPECT_DOUBLE_EQ(PlugInValue(host.GetRealProp(QStringLiteral("RealEdit"))), 2.5);
    // The items go in before the selection, so that index 2, the third line "c", exists. Indexes
    // count from 0.
    ASSERT_FALSE(host.SetItemsProp(QStringLiteral("ListBox"), QStringLiteral("a\nb\nc")).Failed);
    ASSERT_FALSE(host.SetNumProp(QStringLiteral("ListBox"), 2).Failed);
    EXPECT_EQ(PlugInValue(host.GetNumProp(QStringLiteral("ListBox"))), 2);

    // A page control selects its tab, a radio group its item.
    ASSERT_FALSE(host.SetNumProp(QStringLiteral("PageControl"), 1).Failed);
    EXPECT_EQ(form->findChild<QTabWidget *>(QStringLiteral("PageControl"))->currentIndex(), 1);
    auto *group = form->findChild<TRadioGroup *>(QStringLiteral("RadioGroup"));
    // Filled directly on the widget; with three items, index 2 is "rechts".
    group->SetItems({QStringLiteral("links"), QStringLiteral("mitte"), QStringLiteral("rechts")});
    ASSERT_FALSE(host.SetNumProp(QStringLiteral("RadioGroup"), 2).Failed);
    EXPECT_EQ(group->ItemIndex(), 2);
    EXPECT_EQ(PlugInValue(host.GetNumProp(QStringLiteral("RadioGroup"))), 2);

    ASSERT_FALSE(host.SetHintProp(QStringLiteral("CheckBox"), QStringLiteral("Hinweis")).Failed);
    EXPECT_EQ(form->findChild<QCheckBox *>(QStringLiteral("CheckBox"))->toolTip(), QStringLiteral("Hinweis"));
    ASSERT_FALSE(host.SetEnable(QStringLiteral("CheckBox"), false).Failed);
    EXPECT_FALSE(form->findChild<QCheckBox *>(QStringLiteral("CheckBox"))->isEnabled());

    // The calls run here, while the table is being built, and the loop below only compares.
    // Results with a value are cut down to their TPiStatus part, which keeps Failed and Error.
    const struct
    {
        TPiStatus Status;
        const char *Error;
    } failures[] = {
        {host.SetTextProp(QString(), QStringLiteral("x")), "Komponenten-Name darf nicht leer sein"},
        {host.SetTextProp(QStringLiteral("Fehlt"), QStringLiteral("x")),
         "Komponente mit dem Namen \"Fehlt\" nicht gefunden"},
        {host.GetCheckedProp(QStringLiteral("Memo")),
         "Die QPlainTextEdit-Komponente \"Memo\" oder ihre Checked Eigenschaft ist nicht implementiert"},
        {host.GetNumProp(QStringLiteral("CheckBox")),
         "Die QCheckBox-Komponente \"CheckBox\" oder ihre Nummer Eigenschaft ist nicht implementiert"},
        {host.GetRealProp(QStringLiteral("NumEdit")),
         "Die TNumEdit-Komponente \"NumEdit\" oder ihre Real Eigenschaft ist nicht implementiert"},
        {host.SetItemsProp(QStringLiteral("CheckBox"), QString()),
         "Die QCheckBox-Komponente \"CheckBox\" oder ihre Items/Lines Eigenschaft ist nicht implementiert"},
    };
    for (const auto &f : failures) {
        // The expected text is printed as well, since it tells which row failed.
        EXPECT_TRUE(f.Status.Failed) << f.Error;
        EXPECT_EQ(f.Status.Error, QString::fromUtf8(f.Error));
    }
}

TEST_F(RemoteFormTest, HidingATabPageHidesOnlyItsTab)
{
    auto form = Create();
    // In an unshown form isVisible() is false for every child, so without this the check on the
    // button would prove nothing.
    form->show();
    auto *pages = form->findChild<QTabWidget *>(QStringLiteral("PageControl"));
    ASSERT_FALSE(form->SetVisible(QStringLiteral("TabSheetZwei"), false).Failed);
    EXPECT_FALSE(pages->isTabVisible(1));
    EXPECT_TRUE(pages->isTabVisible(0));
    EXPECT_TRUE(pages->isTabVisible(2));
    // The page is hidden and not removed, so the indexes of the tabs behind it do not move.
    EXPECT_EQ(pages->count(), 3);
    ASSERT_FALSE(form->SetVisible(QStringLiteral("ButtonKlick"), false).Failed);
    EXPECT_FALSE(form->findChild<QPushButton *>(QStringLiteral("ButtonKlick"))->isVisible());
    ASSERT_FALSE(form->SetVisible(QStringLiteral("TabSheetZwei"), true).Failed);
    EXPECT_TRUE(pages->isTabVisible(1));
}

// After a language change an open form shows the texts of the new language in place, keeping what the
// user changed and its looks; back to the built-in language it shows its own texts again.
TEST_F(RemoteFormTest, AnOpenFormRetranslatesInPlace)
{
    auto form = Create();
    form->show();
    // Size, position, current tab and check mark are state that no translation covers; they are
    // compared again after the switch.
    form->resize(480, 360);
    form->move(40, 30);
    auto *pages = form->findChild<QTabWidget *>(QStringLiteral("PageControl"));
    pages->setCurrentIndex(1);
    auto *check = form->findChild<QCheckBox *>(QStringLiteral("CheckBox"));
    check->setChecked(true);
    // Read back after the move because the window system may adjust what was asked for.
    const QRect geometry = form->geometry();

    QTranslator english;
    ASSERT_TRUE(english.load(QStringLiteral(MORV_TEST_QM)));
    QCoreApplication::installTranslator(&english);
    // The application hands the change to its widgets as posted events.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Test dialog"));
    EXPECT_EQ(pages->tabText(0), QStringLiteral("One"));
    EXPECT_EQ(pages->tabText(1), QStringLiteral("Zwei")) << "a text the module lacks stays";
    EXPECT_EQ(check->text(), QStringLiteral("Check"));
    EXPECT_TRUE(check->isChecked());
    EXPECT_EQ(pages->currentIndex(), 1);
    EXPECT_EQ(form->geometry(), geometry);

    // Removing the translator posts the same kind of event. It also keeps the English texts out of
    // the tests that run later.
    QCoreApplication::removeTranslator(&english);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Prüfdialog"));
    EXPECT_EQ(pages->tabText(0), QStringLiteral("Eins"));
}

// The dialog through the host: created from the form, registered under its class name while it runs,
// started modally; the click reaches the plug-in, the close question may keep it open, the modal result
// is readable when the destroy event comes, and afterwards the name is free again.
TEST_F(RemoteFormTest, ExecDialogRunsTheFormModallyAndFreesItsName)
{
    QWidget mainWindow;
    TFormManager *manager = TFormManager::Create(QStringLiteral("Main"), &mainWindow,
                                                 QStringLiteral("Software\\Quarnetix\\Test\\"));
    // Runs on a failed ASSERT as well, which returns from the test early. Being declared after
    // mainWindow, it frees the manager while the window still exists.
    const auto freeManager = qScopeGuard([] { TFormManager::Free(); });
    // Starts at -1 so that a destroy event that never came cannot pass for the result 1.
    int resultAtDestroy = -1;
    Client.OnDestroy = [&](IRemoteHost &host) { resultAtDestroy = PlugInValue(host.GetModalResult()); };
    Client.MayClose = false;
    bool registered = false;
    // Must be queued before ExecDialog, which does not return until the dialog has ended; the
    // timer then fires inside its modal loop.
    QTimer::singleShot(0, [&] {
        auto *form = qobject_cast<TRemoteForm *>(QApplication::activeModalWidget());
        ASSERT_TRUE(form);
        registered = manager->TryFindLook(QStringLiteral("TTestDlg")) != nullptr;
        QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("ButtonKlick")), Qt::LeftButton);
        // The client still refuses, so this result must not close the form. The second call, after
        // MayClose is true, does.
        form->SetModalResult(1);
        EXPECT_TRUE(form->isVisible()) << "the plug-in kept it open";
        Client.MayClose = true;
        form->SetModalResult(1);
    });
    THostCommand host;
    const TPiResult<std::int32_t> result = host.ExecDialog(QStringLiteral("TTestDlg"), DataFolder, &Client);
    ASSERT_FALSE(result.Failed) << result.Error.toStdString();
    EXPECT_EQ(result.Value, 1);
    EXPECT_TRUE(registered);
    EXPECT_EQ(resultAtDestroy, 1);
    // Two close lines, one for each SetModalResult call, and destroy last, before ExecDialog has
    // returned.
    EXPECT_EQ(Client.Events, QStringList({"create TTestDlg TRemoteForm", "click ButtonKlick QPushButton",
                                          "close TTestDlg TRemoteForm", "close TTestDlg TRemoteForm",
                                          "destroy TTestDlg TRemoteForm"}));
    EXPECT_EQ(manager->TryFindLook(QStringLiteral("TTestDlg")), nullptr);

    // A missing form is the plug-in's error, and the name stays free.
    const TPiResult<std::int32_t> missing = host.ExecDialog(QStringLiteral("TFehlt"), DataFolder, &Client);
    EXPECT_TRUE(missing.Failed);
    EXPECT_TRUE(missing.Error.contains(QStringLiteral("TFehlt.ui"))) << missing.Error.toStdString();
    EXPECT_EQ(manager->TryFindLook(QStringLiteral("TFehlt")), nullptr);
}
} // namespace
