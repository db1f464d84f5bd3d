/*
 * Checks how the program's named windows are registered and started, and how its message boxes
 * look and answer. The fixture registers all windows with a form manager and a fake main window;
 * Starting then runs a window's start handler without opening it, so the tests see whether it
 * would be modal, redirected or refused. The box tests either build a box without showing it or
 * open a real one. An open box blocks its caller, so a timer set beforehand finds it from inside
 * its event loop and answers it.
 */
#include "app/main/Dialogs.Handler.h"
#include "app/main/Dialogs.Vcl.h"
#include "app/main/Main.Dialogs.h"
#include "app/main/Main.Messages.h"
#include "app/options/Unit_Options.h"
#include "foundation/base/DebugFlags.h"
#include "foundation/registry/tests/TempHives.h"
#include "testsupport/WaitFor.h"
#include "ui/controls/FormManager.h"
#include "uicore/dialogs/Dialogs.Dialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

using testing::ElementsAre;

namespace {
// A main window whose save question answers as told.
class FakeMain : public IMainForm
{
public:
    // The answer to the save question; false stands for a user who cancels.
    bool Agrees = true;
    // Counts the questions, so a test can also prove that none was put.
    int Asked = 0;
    void RefreshView() override {}
    void RenameFile(const QString &, const QString &) override {}
    void UpdateDirList() override {}
    bool LoadMeasFile(const QString &) override { return false; }
    bool QuerySaveChanges() override
    {
        ++Asked;
        return Agrees;
    }
    // Throws so that a registration or start handler that reads the measurement fails the test at
    // once.
    TMeas &Meas() const override { throw std::logic_error("the dialogs do not read the measurement"); }
    void ForwardToSeries(TMeas &) override {}
    void FileMoved(const QString &, const QString &) override {}
    bool AssignMeasFile(int, const std::function<std::unique_ptr<TMeasFile>(int)> &) override
    {
        return false;
    }
};

// The start handlers work with main and options by address, so a test may change either after
// SetUp and the next start follows it.
class MainDialogsTest : public testing::Test
{
protected:
    // Declared first, so it is in place before the other members are built and outlasts them.
    TempHives hives;
    QWidget mainWindow;
    FakeMain main;
    TOptions options;
    // Not owned through this pointer: Create makes the manager and Free in TearDown ends it.
    TFormManager *manager = nullptr;

    void SetUp() override
    {
        manager = TFormManager::Create(QStringLiteral("Main"), &mainWindow,
                                       QStringLiteral("Software\\Quarnetix\\Morvellant\\Windows\\"));
        TDialogs::RegisterDialogs(*manager, &main, &options);
    }
    void TearDown() override
    {
        // The debug flags are not part of the fixture. Left set, they would reach into the tests
        // that follow.
        SetDebugFlags({});
        TFormManager::Free();
    }
    // The look that starting name would start; nullptr when the start is refused.
    TFormLook *Starting(const char *name) const
    {
        // The handler receives the pointer itself and may change it: to another look, as for
        // "Series.Expr", or to nullptr to refuse. A look without a handler comes back as found.
        TFormLook *look = &manager->FormLook(QString::fromLatin1(name));
        if (look->OnStart)
            look->OnStart(look);
        return look;
    }
};

TEST_F(MainDialogsTest, RegistersEveryNameOnceWithItsOptions)
{
    EXPECT_EQ(manager->Forms().size(), 45u) << "the main window and the 44 named windows";
    // Names must match letter for letter: the window is registered as "Comfirm", and the next line
    // shows that "Confirm" finds nothing.
    EXPECT_EQ(manager->FormLook(QStringLiteral("Comfirm")).Owner, QStringLiteral("Main"));
    EXPECT_EQ(manager->TryFindLook(QStringLiteral("Confirm")), nullptr);
    EXPECT_EQ(manager->FormLook(QStringLiteral("RecEdit")).Owner, QStringLiteral("Recorder"));
    const TFormLook &logo = manager->FormLook(QStringLiteral("Logo"));
    EXPECT_TRUE(logo.Options.contains(floNoPos) && logo.Options.contains(floNoSize) &&
                logo.Options.contains(floNoControls) && logo.Modal());
    EXPECT_TRUE(manager->FormLook(QStringLiteral("Props")).Modal());
    EXPECT_FALSE(manager->FormLook(QStringLiteral("Watch")).Modal());
    // The names are already taken in this manager, so a second registration throws.
    EXPECT_THROW(TDialogs::RegisterDialogs(*manager), Exception);
}

TEST_F(MainDialogsTest, BoxWindowsAreModalUnlessAMonitorWindowIsOpen)
{
    EXPECT_TRUE(Starting("Config")->Modal());
    TFormLook &watch = manager->FormLook(QStringLiteral("Watch"));
    // A plain QWidget stands in for the monitor window; all that matters is that a form exists.
    watch.FormClass = TFormManager::FormClassOf<QWidget>();
    watch.CreateForm();
    EXPECT_FALSE(Starting("Config")->Modal());
    EXPECT_FALSE(Starting("Calib")->Modal());
    watch.DestroyForm();
    // With the form gone the box is modal again, so modality is decided at each start and not once
    // at registration.
    EXPECT_TRUE(Starting("Config")->Modal());
    EXPECT_EQ(main.Asked, 0) << "the configuration does not touch the measurement";
}

TEST_F(MainDialogsTest, MeasuringAsksToSaveAndACancelRefusesTheStart)
{
    main.Agrees = false;
    EXPECT_EQ(Starting("Measure"), nullptr);
    main.Agrees = true;
    EXPECT_NE(Starting("Measure"), nullptr);
    // The refused start counts as well: each attempt asks anew.
    EXPECT_EQ(main.Asked, 2);
}

// The upload asks to save a changed measurement only where the options open the last upload after it.
TEST_F(MainDialogsTest, UploadAsksToSaveOnlyWhereItsLastMeasurementIsOpenedAfterIt)
{
    main.Agrees = false;
    options.SensFlags = {};
    // Agrees is false here, so the start could not succeed if the question were put.
    EXPECT_NE(Starting("Upload"), nullptr);
    EXPECT_EQ(main.Asked, 0);
    options.SensFlags = {sfOpenLast};
    EXPECT_EQ(Starting("Upload"), nullptr);
    EXPECT_EQ(main.Asked, 1);
}

TEST_F(MainDialogsTest, SeriesNamesShareOneWindowAndTheDefinitionFollowsItsFlag)
{
    EXPECT_EQ(Starting("Series.Expr"), &manager->FormLook(QStringLiteral("Series.Data")));
    EXPECT_TRUE(Starting("Series.Define")->Modal());
    // Set after registration and still effective, as the handler reads the flag when the window
    // starts.
    SetDebugFlags({debugNichtModal});
    EXPECT_FALSE(Starting("Series.Define")->Modal());
}

TEST(DialogsVclTest, GermanButtonsInFixedOrderWithTheirResults)
{
    // The buttons are listed out of order on purpose; the box must still show Yes, No, Cancel,
    // Close. The first text, the title, is empty, so the title comes from the type: mtConfirmation
    // gives "Bestätigen".
    const TDialogConfig config{
        QString(), QString(), QStringLiteral("Speichern?"), mtConfirmation, {mbCancel, mbNo, mbYes, mbClose},
        mbNo};
    const auto box = TDialogsVcl::CreateMessageBox(config);
    QStringList captions;
    QList<int> results;
    for (QAbstractButton *button : box->buttons()) {
        captions << button->text();
        // Each button carries its result as a property, which ties the German caption to the value
        // the caller gets.
        results << button->property("modalResult").toInt();
    }
    EXPECT_THAT(captions, ElementsAre("&Ja", "&Nein", "Abbrechen", "S&chließen"));
    EXPECT_THAT(results, ElementsAre(mrYes, mrNo, mrCancel, mrClose));
    EXPECT_EQ(box->defaultButton()->text(), QStringLiteral("&Nein"));
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Bestätigen"));
    EXPECT_TRUE(TDialogsVcl::CreateMessageBox(TDialogConfig{})->buttons().isEmpty());

    for (const auto &[type, caption] : {std::pair{mtWarning, "Warnung"}, std::pair{mtError, "Fehler"},
                                        std::pair{mtInformation, "Informationen"}})
        EXPECT_EQ(TDialogsVcl::DefaultCaption(type), QString::fromUtf8(caption));
    // A title of its own wins over the "Fehler" that mtError would give.
    EXPECT_EQ(TDialogsVcl::CreateMessageBox({QStringLiteral("Eigen"), {}, {}, mtError, {mbOK}, mbOK})
                  ->windowTitle(),
              QStringLiteral("Eigen"));
}

// Escape and the box's close button answer as "Abbrechen" does where the box has it (a single button
// answers them too); a box without it, such as a Yes/No question, stays open: no answer is guessed.
TEST(DialogsVclTest, EscapeAndTheCloseButtonAnswerAsAbbrechen)
{
    const struct
    {
        const char *Case;
        TMsgDlgButtons Buttons;
        bool CloseButton;
        TModalResult Answer; // 0: the box stays open
    } cases[] = {{"Ja, Nein, Abbrechen: Escape", {mbYes, mbNo, mbCancel}, false, mrCancel},
                 {"Ja, Nein, Abbrechen: closed", {mbYes, mbNo, mbCancel}, true, mrCancel},
                 {"OK, Abbrechen: Escape", {mbOK, mbCancel}, false, mrCancel},
                 {"OK: Escape", {mbOK}, false, mrOk},
                 {"Ja, Nein: Escape", {mbYes, mbNo}, false, 0},
                 {"Ja, Nein: closed", {mbYes, mbNo}, true, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        bool open = false;
        // Has to be set before MessageDialog, which returns only once the box is answered. The
        // timer fires in the box's event loop, and MessageDialog cannot return until this lambda
        // ends.
        QTimer::singleShot(0, [&] {
            QMessageBox *box = nullptr;
            // Waits for the box to be visible as well, so that the key or the close does not come
            // too early.
            ASSERT_TRUE(WaitFor([&] {
                box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                return box && box->isVisible();
            }));
            if (c.CloseButton)
                box->close();
            else
                QTest::keyClick(box, Qt::Key_Escape);
            // A box still visible after 300 ms counts as left open. The two Yes/No cases always
            // use up this time.
            open = !WaitFor([&] { return !box->isVisible(); }, 300);
            // Left open, the box is answered so that the question ends.
            if (open)
                box->buttons().back()->click();
        });
        const TModalResult answer = TDialogsVcl::MessageDialog(
            QStringLiteral("Sollen die Änderungen gespeichert werden?"), mtWarning, mbYes, c.Buttons);
        EXPECT_EQ(open, c.Answer == 0) << "the box stayed open";
        // For a box that stayed open the answer only comes from the click that ended it, so it
        // says nothing about Escape.
        if (!open) {
            EXPECT_EQ(answer, c.Answer);
        }
    }
}

TEST(DialogsVclTest, FileMessagesNameThePartOfTheFile)
{
    const QString file = QStringLiteral("/daten/Tür 1.qzdx");
    const QString msg = QStringLiteral("Datei \"%s\"");
    // With "/daten/Tür 1.qzdx" the extension keeps its dot and the path its closing slash. The
    // test creates no such file; the parts come from the text.
    for (const auto &[format, text] :
         {std::pair{mfNorm, "Datei \"Tür 1.qzdx\""}, std::pair{mfShort, "Datei \"Tür 1\""},
          std::pair{mfExt, "Datei \".qzdx\""}, std::pair{mfPath, "Datei \"/daten/\""},
          std::pair{mfFull, "Datei \"/daten/Tür 1.qzdx\""}})
        EXPECT_EQ(TDialogsVcl::FileMessageText(msg, file, format), QString::fromUtf8(text)) << format;
}
} // namespace

// Logic code that catches an error reports it through the dialog bus; the program must show it, or the user
// is left with a window that did nothing (a database that could not be made, for one).
TEST(DialogsVclTest, AReportedExceptionShowsItsMessageAsAnError)
{
    // Never used by name, but it is what turns reported errors into boxes, so it has to live until
    // Error has returned.
    const TDialogHandlerVcl handler;
    QString text;
    QString title;
    // Error blocks until the box is answered, so the texts are read and the button clicked from
    // here; without the click the test would hang.
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(WaitFor([] { return qobject_cast<QMessageBox *>(QApplication::activeModalWidget()); }));
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        text = box->text();
        title = box->windowTitle();
        box->buttons().front()->click();
    });
    try {
        // Really thrown and caught, so that Error gets the exception as a handler in the logic
        // code would pass it on.
        throw std::runtime_error("Die Datenbank \"Werk\" besteht schon");
    } catch (const std::exception &error) {
        TMessageDialog::Error(error);
    }
    EXPECT_EQ(text, QStringLiteral("Die Datenbank \"Werk\" besteht schon"));
    EXPECT_EQ(title, QStringLiteral("Fehler"));
}
