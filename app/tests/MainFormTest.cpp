/*
 * Drives the main window as an operator would and checks what becomes visible: title, status
 * panels, menus, charts and written files. The fixture gives a test temporary hives, loaded
 * options and a private copy of the sample measurement; Started then builds the window and waits
 * until its deferred start work is done. Dialogs here run modally and block the caller, so the
 * code that answers them is put on a timer before the blocking call and runs inside the dialog's
 * event loop. Values set by such a timer are therefore checked only after the blocking call has
 * returned or a wait has succeeded. Debug flags and the instance number and name are process-wide,
 * which is why they are reset after a test.
 */
#include "app/charts/Chart.View.h"
#include "app/limits/Form_Prop.h"
#include "app/limits/Frame_Prop.h"
#include "app/limits/LimitForm.h"
#include "app/main/FileList.h"
#include "app/main/Main.Form.h"
#include "app/main/StartForm.h"
#include "app/options/ActnManX.h"
#include "app/options/Unit_Options.h"
#include "app/paint/Main.Charts.h"
#include "foundation/base/DebugFlags.h"
#include "foundation/base/Exceptions.h"
#include "foundation/base/Global.h"
#include "foundation/registry/tests/TempHives.h"
#include "measurement/Measure.Main.h"
#include "testsupport/WaitFor.h"
#include "ui/controls/ExtCtrlsX.h"
#include "ui/controls/FormManager.h"
#include "ui/dialogs/Dialogs.FileDialogs.h"
#include "ui/tests/Screenshot.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <utility>

using testing::ElementsAre;

namespace {
// Holds the state shared by the tests. The order of the members counts: file is initialised
// through dir, so dir has to stay above it, and options is destroyed before the hives and the
// folder.
class MainFormTest : public testing::Test
{
protected:
    TempHives hives;
    QTemporaryDir dir;
    TOptions options;
    QString file = dir.filePath(QStringLiteral("Tuer_7.qzdx"));

    // Runs before the test body and ahead of any window, so a test can still change options before
    // it calls Started. The window gets these options by reference or pointer from the test's
    // view: later checks read changes made by the window back from the same object.
    void SetUp() override
    {
        options.Load({QStringLiteral("Morvellant")});
        // The start window has tests of its own; elsewhere it would only hold up the first show.
        options.DisplFlags.exclude(dfShowLogo);
        // QFile::copy refuses to overwrite, which is no obstacle here because the temporary folder
        // is new for each test. Tests are free to change this copy; the sample itself stays
        // untouched.
        ASSERT_TRUE(QFile::copy(QStringLiteral(MORV_SAMPLE_FILE), file));
        // QFile::copy takes over the permissions of its source. If the sample is read-only, the
        // copy would be too, and the tests that save over it would fail.
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    }
    // These three are globals and outlive the fixture. Without the reset, a test that sets a safe
    // start or an instance name would change the captions seen by the tests after it, also when it
    // stopped early at a failed ASSERT.
    void TearDown() override
    {
        SetDebugFlags({});
        InstanceNumber = 0;
        InstanceName.clear();
    }
    // The window after its deferred start with the command line.
    std::unique_ptr<TFormMain> Started(const QStringList &arguments)
    {
        // The program name goes in front of the arguments, as in a real command line, so callers
        // pass only switches and files.
        auto form =
            std::make_unique<TFormMain>(options, QStringList{QStringLiteral("Morvellant")} + arguments);
        // EXPECT instead of ASSERT because an ASSERT can only return from a void function. When
        // the wait times out the failure is recorded and the caller still receives the form. The
        // history is part of the condition, as tests dereference FileHistory() without a check of
        // their own.
        EXPECT_TRUE(WaitFor([&] { return form->PendingIdleActions() == 0 && form->FileHistory(); }));
        EXPECT_TRUE(WaitFor([&] { return form->PendingIdleActions() == 0; }));
        return form;
    }
    // Answers the next message box with the button of that caption.
    static void Answer(const QString &caption, QString *text = nullptr)
    {
        // Must be called before the action that opens the box, since that action returns only
        // after the box is closed. The text pointer is written later from the timer, so its target
        // has to live until then. The caption is compared exactly, including the mnemonic: "&Nein"
        // matches a button, "Nein" would not, and the box would then stay open.
        QTimer::singleShot(0, [caption, text] {
            ASSERT_TRUE(
                WaitFor([] { return qobject_cast<QMessageBox *>(QApplication::activeModalWidget()); }));
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (text)
                *text = box->text();
            for (QAbstractButton *button : box->buttons())
                if (button->text() == caption)
                    button->click();
        });
    }
};

// Start with a switch and a file: the measurement has to reach all parts of the window, from the
// title and status panels to the grid, the charts, the history and the folder list.
TEST_F(MainFormTest, ShowsTheMeasurementOfTheCommandLine)
{
    const auto form = Started({QStringLiteral("-2"), file});
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Morvellant  [Tuer_7]"));
    EXPECT_EQ(form->StatusText(0), file);
    EXPECT_EQ(form->StatusText(1),
              QStringLiteral("Richtlinie: ") + StandardName(form->Meas().Rule().Richtlinie()));
    EXPECT_EQ(form->StatusText(2), QStringLiteral("Gesichert"));
    EXPECT_EQ(form->RatingText(), QStringLiteral("n.i.O."));
    EXPECT_FALSE(form->ErrorText().isEmpty()) << "the reason for the downgrade";
    EXPECT_EQ(form->StringGrid()->rowCount(), 7) << "the header, five rows and the final row";
    // Chart 6 is the one that shows all rows together. Its series list may hold more lines than
    // are in use, so only series with points are counted.
    const QList<TLineSeries *> &all = form->ChartManager().Chart(6)->Series();
    EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const TLineSeries *s) { return s->Count() > 0; }), 5)
        << "the chart of all rows shows the five";
    // Slots are counted from 1, so 1 to 5 are the five rows of the sample. The slot number is
    // added to the message to tell which row stayed empty.
    for (int slot = 1; slot <= 5; ++slot)
        EXPECT_GT(form->ChartManager().Slot(slot).Line->Count(), 0) << slot;
    EXPECT_EQ(form->ChartManager().State().Number, 2) << "the switch -2 shows the second chart";
    EXPECT_EQ(form->FileHistory()->Last(), file);
    // The folder list counts from 0; the sample copy is the only file in the folder and so has
    // index 0.
    EXPECT_EQ(form->DirList()->Index(), 0);
    EXPECT_FALSE(form->Action(QStringLiteral("FileSave"))->isEnabled());
}

// The same recalculation is applied twice, first with no file loaded and then with one. Only the
// second may mark the measurement as changed and enable saving.
TEST_F(MainFormTest, FileStateFollowsTheMasks)
{
    const auto form = Started({});
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Morvellant"));
    form->UpdateView(uvsRecalc);
    EXPECT_EQ(form->StatusText(2), QStringLiteral("Neu")) << "a new measurement is not marked changed";
    ASSERT_TRUE(form->LoadMeasFile(file));
    // Loading alone leaves the file in its saved state; this update is what turns "Gesichert" into
    // "Geändert". Other tests use the same call as a short way to get unsaved changes.
    form->UpdateView(uvsRecalc);
    EXPECT_EQ(form->StatusText(2), QStringLiteral("Geändert"));
    EXPECT_TRUE(form->Action(QStringLiteral("FileSave"))->isEnabled());
}

// The operator's way: Ctrl+E opens the properties dialog, a typed customer and OK mark the file changed,
// saving keeps it, and the reloaded file holds the customer.
TEST_F(MainFormTest, EditedPropertySurvivesSaveAndReload)
{
    const auto form = Started({file});
    form->show();
    // Key events for a short-cut need a window that is really on screen, so the test waits for
    // that before it sends Ctrl+E.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // Queued before the key sequence because the dialog opened by Ctrl+E blocks until it is
    // closed. An ASSERT in here leaves only the lambda, not the test.
    QTimer::singleShot(0, [] {
        ASSERT_TRUE(WaitFor([] { return qobject_cast<TFormProp *>(QApplication::activeModalWidget()); }));
        auto *dialog = qobject_cast<TFormProp *>(QApplication::activeModalWidget());
        QWidget *customer = dialog->FrameProp()->EditKunde;
        customer->setFocus();
        // Ctrl+A selects the customer already in the field, so the typed text replaces it instead
        // of being added to it. The later comparison with exactly "Neue Kundschaft" depends on
        // that.
        QTest::keyClick(customer, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(customer, QStringLiteral("Neue Kundschaft"));
        QTest::mouseClick(dialog->ButtonOk(), Qt::LeftButton);
    });
    QTest::keySequence(form.get(), QKeySequence(Qt::CTRL | Qt::Key_E));
    EXPECT_EQ(form->Meas().Rule().Prop.Bas.Kunde.ToString(), QStringLiteral("Neue Kundschaft"));
    EXPECT_EQ(form->StatusText(2), QStringLiteral("Geändert"));
    form->Action(QStringLiteral("FileSave"))->trigger();
    EXPECT_EQ(form->StatusText(2), QStringLiteral("Gesichert"));
    // Drops the measurement from the window first. Without this step the customer found after
    // loading could be the one still in memory and would prove nothing about the saved file.
    form->NewFile();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Morvellant"));
    ASSERT_TRUE(form->LoadMeasFile(file));
    EXPECT_EQ(form->Meas().Rule().Prop.Bas.Kunde.ToString(), QStringLiteral("Neue Kundschaft"));
}

// Ctrl+R opens the limits dialog of the open measurement's standard.
TEST_F(MainFormTest, LimitsDialogOpensForTheOpenMeasurement)
{
    const auto form = Started({file});
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // Carries the result out of the timer. The check on it follows the key sequence, so a
    // short-cut that opens nothing is reported as a failure there.
    bool opened = false;
    QTimer::singleShot(0, [&opened] {
        opened = WaitFor([] { return qobject_cast<TFormLimit *>(QApplication::activeModalWidget()); });
        // Looks the dialog up again and clicks only if it is there, since the wait before it may
        // have ended without one.
        if (auto *dialog = qobject_cast<TFormLimit *>(QApplication::activeModalWidget()))
            QTest::mouseClick(dialog->ButtonCancel(), Qt::LeftButton);
    });
    QTest::keySequence(form.get(), QKeySequence(Qt::CTRL | Qt::Key_R));
    EXPECT_TRUE(opened);
    EXPECT_EQ(form->StatusText(2), QStringLiteral("Gesichert")) << "Cancel changes nothing";
}

// Cancel in the properties dialog leaves the measurement as it was.
TEST_F(MainFormTest, CancelledPropertiesChangeNothing)
{
    const auto form = Started({file});
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // Taken from the loaded sample rather than written as a constant, so the test holds for
    // whatever customer the sample contains.
    const QString before = form->Meas().Rule().Prop.Bas.Kunde.ToString();
    QTimer::singleShot(0, [] {
        ASSERT_TRUE(WaitFor([] { return qobject_cast<TFormProp *>(QApplication::activeModalWidget()); }));
        auto *dialog = qobject_cast<TFormProp *>(QApplication::activeModalWidget());
        // Typing makes the field differ from the measurement; a Cancel with untouched fields would
        // pass even if the dialog wrote its values back.
        QTest::keyClicks(dialog->FrameProp()->EditKunde, QStringLiteral("xyz"));
        QTest::mouseClick(dialog->ButtonCancel(), Qt::LeftButton);
    });
    form->Action(QStringLiteral("FileProps"))->trigger();
    EXPECT_EQ(form->Meas().Rule().Prop.Bas.Kunde.ToString(), before);
    EXPECT_EQ(form->StatusText(2), QStringLiteral("Gesichert"));
}

// Goes through two answers to the save question in turn. Cancel makes OpenMeasFile return false
// and keeps the current file; No gives up the changes and opens the other one.
TEST_F(MainFormTest, SaveQuestionDecidesWhetherAnotherFileOpens)
{
    const auto form = Started({file});
    const QString other = dir.filePath(QStringLiteral("Zweite.qzdx"));
    ASSERT_TRUE(QFile::copy(file, other));
    // Marks the open measurement as changed; without it there is no question to answer. The mark
    // survives the cancelled attempt, so the second OpenMeasFile asks again.
    form->UpdateView(uvsRecalc);
    QString question;
    Answer(QStringLiteral("Abbrechen"), &question);
    EXPECT_FALSE(form->OpenMeasFile(other, form.get()));
    EXPECT_EQ(question, QStringLiteral("Sollen die Änderungen in \"Tuer_7\" gespeichert werden?"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Morvellant  [Tuer_7]"));
    // The change is given up here, so the copy on disk stays as it was. The next step by FilePred
    // then starts from an unchanged file and needs no prepared answer.
    Answer(QStringLiteral("&Nein"));
    EXPECT_TRUE(form->OpenMeasFile(other, form.get()));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Morvellant  [Zweite]"));
    // The history lists the older file first, so the latest one is at the end, where Last() reads
    // it. The cancelled attempt has left no entry of its own.
    EXPECT_THAT(form->FileHistory()->Files(), ElementsAre(file, other));
    EXPECT_EQ(form->DirList()->GetCount(), 2);
    form->Action(QStringLiteral("FilePred"))->trigger();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Morvellant  [Tuer_7]")) << "the folder list walks back";
}

// Answers the next run of the dialog with name, as the user would type it and confirm.
void Choose(QFileDialog &dialog, const QString &name)
{
    // The dialog is also the context object of the timer, so the answer is dropped if the dialog
    // is destroyed before it fires. The name is captured by value because the caller's string may
    // be a temporary.
    QTimer::singleShot(0, &dialog, [&dialog, name] {
        // QFileDialog does not replace the text of its name field while that field has the focus.
        // Without clearing the focus, selectFile would leave the proposed name standing and the
        // dialog would confirm that one.
        if (QWidget *focus = dialog.focusWidget())
            focus->clearFocus();
        dialog.selectFile(name);
        // accept is protected in QFileDialog but public in QDialog. The cast makes the call
        // possible, and since the function is virtual, the file dialog's own handling still runs.
        static_cast<QDialog &>(dialog).accept();
    });
}

// Runs the save dialog and then the export dialog with chosen names, and checks both the files and
// what the window remembers of them.
TEST_F(MainFormTest, SaveAsAndExportsGoWhereTheDialogSays)
{
    const auto form = Started({file});
    const QString copy = dir.filePath(QStringLiteral("Kopie.qzdx"));
    Choose(form->SaveDialog(), copy);
    form->FileSaveAsExecute();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Morvellant  [Kopie]"));
    EXPECT_EQ(form->FileHistory()->Last(), copy);
    EXPECT_EQ(form->DirList()->GetCount(), 2) << "the folder is read anew with the copy";

    // A folder of its own keeps the exports apart from the measurements. It also makes the
    // remembered export path differ from the folder of the open file, and lets the last check
    // count the files.
    QDir(dir.path()).mkdir(QStringLiteral("export"));
    const QString text = dir.filePath(QStringLiteral("export/Tuer.txt"));
    Choose(form->ExportDialog(), text);
    form->ExportTextExecute();
    EXPECT_GT(QFileInfo(text).size(), 0);
    // Compared as QDir and not as strings, so a trailing separator makes no difference.
    EXPECT_EQ(QDir(options.ExportPath), QDir(dir.filePath(QStringLiteral("export"))))
        << "the export folder is remembered";
    const QString chart = dir.filePath(QStringLiteral("export/Kurve.png"));
    Choose(form->ExportDialog(), chart);
    form->ExportChartExecute();
    EXPECT_FALSE(QImage(chart).isNull());
    // Rejects the dialog, so this export must end without a file. Two files remain in the folder,
    // Tuer.txt and Kurve.png, from the two exports confirmed before.
    QTimer::singleShot(0, &form->ExportDialog(), [&] { form->ExportDialog().reject(); });
    form->ExportTextExecute();
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("export"))).entryList(QDir::Files).size(), 2)
        << "a cancelled export writes nothing";
}

// The export proposes the measurement's name with the export's extension and, where that file exists,
// asks about overwriting it alone; the measurement file stays as it was and no "<name>.qzdx.pdf" appears.
TEST_F(MainFormTest, ExportProposesItsOwnFileAndAsksOnlyAboutIt)
{
    const auto form = Started({file});
    const QString pdf = dir.filePath(QStringLiteral("Tuer_7.pdf"));
    // The bytes of the measurement before any export. Both passes compare the file with them at
    // the end, so even an overwrite that leaves a readable measurement would be noticed.
    const QByteArray measurement = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_FALSE(measurement.isEmpty());
    // The order matters: the first pass needs a folder without the PDF file and creates it, the
    // second then replaces that file by a short text and exports over it.
    for (const bool exists : {false, true}) {
        SCOPED_TRACE(exists ? "the PDF file exists" : "no PDF file yet");
        if (exists) {
            QFile old(pdf);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            // The file object ends with this block, which closes it and writes the text out before
            // the export starts. The content is no PDF, so the later check for the "%PDF-" start
            // shows that the export really replaced it.
            old.write("alt");
        }
        QString proposed;
        QStringList questions;
        QTimer probe;
        probe.setInterval(10);
        // Polls every 10 ms while ExportPdfExecute blocks. The message box is looked for first, as
        // it lies above the file dialog, which may still be visible while the question is open.
        // Every question is recorded, so a second one, for instance about the measurement, breaks
        // the count of one.
        QObject::connect(&probe, &QTimer::timeout, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (box) {
                questions << box->text();
                box->button(QMessageBox::Yes)->click();
                return;
            }
            QFileDialog &dialog = form->ExportDialog();
            // The empty name serves as a mark that the dialog has not been handled yet. Once the
            // proposal is stored, later ticks do not confirm the dialog a second time.
            if (dialog.isVisible() && proposed.isEmpty()) {
                proposed = dialog.selectedFiles().value(0);
                // Confirmed from a timer of its own: the question it may ask runs while that one does,
                // and this probe has to answer it.
                QTimer::singleShot(0, &dialog, [&dialog] { static_cast<QDialog &>(dialog).accept(); });
            }
        });
        probe.start();
        form->ExportPdfExecute();
        // The slot refers to locals of this pass, and its work is done when the export returns.
        probe.stop();
        EXPECT_EQ(proposed, pdf);
        if (exists) {
            ASSERT_EQ(questions.size(), 1);
            EXPECT_TRUE(questions.first().contains(QStringLiteral("Tuer_7.pdf")))
                << questions.first().toStdString();
        } else {
            EXPECT_TRUE(questions.isEmpty()) << questions.join('|').toStdString();
        }
        QFile written(pdf);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_TRUE(written.read(5).startsWith("%PDF-"));
        EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral(".pdf")));
        QFile kept(file);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), measurement);
    }
}

// Opening a file that does not exist has to throw and also take its entry out of the history
// again.
TEST_F(MainFormTest, UnreadableFileLeavesTheHistory)
{
    const auto form = Started({file});
    const QString gone = dir.filePath(QStringLiteral("Fehlt.qzdx"));
    // Entered by hand, as if the file had been open earlier and was deleted since. Without this
    // line the history would never hold the name, and its absence at the end would say nothing.
    form->FileHistory()->Enter(gone);
    EXPECT_ANY_THROW(form->OpenMeasFile(gone, form.get()));
    EXPECT_THAT(form->FileHistory()->Files(), ElementsAre(file));
}

// Three requests, one of them made while another is running. "drei" is asked for inside "eins",
// when "zwei" is already waiting, so it goes to the end: eins, zwei, drei.
TEST_F(MainFormTest, IdleRequestsRunInTheOrderAskedNoneIsLost)
{
    const auto form = Started({});
    QStringList ran;
    form->RunWhenIdle([&] {
        ran << QStringLiteral("eins");
        form->RunWhenIdle([&] { ran << QStringLiteral("drei"); });
    });
    form->RunWhenIdle([&] { ran << QStringLiteral("zwei"); });
    EXPECT_TRUE(ran.isEmpty()) << "nothing runs inside the request";
    ASSERT_TRUE(WaitFor([&] { return ran.size() == 3; }));
    EXPECT_THAT(ran, ElementsAre("eins", "zwei", "drei"));
}

// The caption depends on the globals for instance and debug flags. Number 0 adds nothing, a number
// without a name adds "-1" or "-3", and with a name the name appears instead of the number, as in
// "Morvellant  Lab" for number 2.
TEST_F(MainFormTest, CaptionNamesTheInstance)
{
    struct Case
    {
        int Number;
        const char *Name;
        const char *Title;
    };
    for (const Case &c : {Case{0, "", "Morvellant"}, Case{1, "", "Morvellant-1"}, Case{3, "", "Morvellant-3"},
                          Case{2, "Lab", "Morvellant  Lab"}}) {
        InstanceNumber = c.Number;
        InstanceName = QString::fromLatin1(c.Name);
        EXPECT_EQ(TFormMain::Title(), QString::fromLatin1(c.Title));
    }
    // The safe start puts its mark between the program name and the file. Number and name are
    // cleared afterwards because the last case of the loop left 2 and "Lab" in them, which would
    // also show in the title.
    SetDebugFlags({debugAbgesichertenModusZeigen});
    InstanceNumber = 0;
    InstanceName.clear();
    const auto form = Started({file});
    EXPECT_EQ(form->windowTitle(),
              QStringLiteral("Morvellant   \"A b g e s i c h e r t e r  M o d u s\"  [Tuer_7]"));
}
} // namespace

// The language menu checks the options' language, "System" for none; choosing one whose texts are
// there keeps it in the options, choosing one without them says so and changes nothing. The box windows
// are reached from the Sensor menu by their short-cuts.
TEST_F(MainFormTest, LanguageAndSensorMenus)
{
    const auto form = Started({});
    const QStringList languages = {QStringLiteral("Lokalsprache"), QStringLiteral("Deutsch"),
                                   QStringLiteral("Englisch"),     QStringLiteral("Franzoesisch"),
                                   QStringLiteral("Italienisch"),  QStringLiteral("Spanisch")};
    // Collects every checked language rather than asking for one. Comparing with a list of one
    // name then proves both that this entry is checked and that the others are not.
    const auto checked = [&] {
        QStringList names;
        for (const QString &name : languages)
            if (form->Action(name)->isChecked())
                names << name;
        return names;
    };
    // Sets a known starting point: no language chosen, in the options and in the menu alike. The
    // check for "Lokalsprache" and the change to German build on it.
    options.SetLocale(0);
    form->SetLanguage(0);
    EXPECT_EQ(checked(), QStringList{QStringLiteral("Lokalsprache")});
    // German are the built-in texts.
    form->Action(QStringLiteral("Deutsch"))->trigger();
    EXPECT_EQ(options.Locale(), 7u);
    EXPECT_EQ(checked(), QStringList{QStringLiteral("Deutsch")});
    // This program has no modules of other languages beside it: the user is told so, and German stays.
    for (const char *language : {"Englisch", "Franzoesisch"}) {
        SCOPED_TRACE(language);
        QString told;
        // Prepared before the trigger, because the message box holds the trigger call until it is
        // answered. The text lands in told, which is fresh for each language.
        Answer(QStringLiteral("OK"), &told);
        form->Action(QString::fromLatin1(language))->trigger();
        // The message names the language by its menu caption without the mnemonic, so the expected
        // text is built from the action instead of being written out twice.
        EXPECT_EQ(told, QStringLiteral("Für die Sprache \"%1\" sind keine Texte installiert. Die Oberfläche "
                                       "bleibt in der bisherigen Sprache.")
                            .arg(form->Action(QString::fromLatin1(language))->text().remove(u'&')));
        EXPECT_EQ(options.Locale(), 7u);
        EXPECT_EQ(checked(), QStringList{QStringLiteral("Deutsch")});
    }

    // An empty QKeySequence stands for an action without a short-cut; comparing with it also fails
    // if one of these two actions is given a key.
    const struct
    {
        const char *name;
        QKeySequence key;
    } sensor[] = {{"Messdaten", QKeySequence(Qt::CTRL | Qt::Key_L)},
                  {"Konfiguration", QKeySequence(Qt::CTRL | Qt::Key_K)},
                  {"Messen", QKeySequence(Qt::CTRL | Qt::Key_M)},
                  {"Kalibrierung", QKeySequence()},
                  {"Justierung", QKeySequence()}};
    QMenu *sensorMenu = nullptr;
    // The menu is found by its tag and not by its caption, so the caption can be checked on its
    // own afterwards.
    for (QAction *item : form->menuBar()->actions())
        if (ActionTag(item) == 400)
            sensorMenu = item->menu();
    ASSERT_TRUE(sensorMenu);
    EXPECT_EQ(sensorMenu->title(), QStringLiteral("&Sensor"));
    for (const auto &s : sensor) {
        QAction *action = form->Action(QString::fromLatin1(s.name));
        ASSERT_TRUE(action) << s.name;
        EXPECT_EQ(action->shortcut(), s.key) << s.name;
        EXPECT_TRUE(sensorMenu->actions().contains(action)) << s.name;
    }
}

namespace {
// The start window comes up at the first show of the main window only, unless the display options leave
// it out or the start is a safe one; it belongs to the main window, is modal and ends on a key.
TEST_F(MainFormTest, StartWindowAtTheFirstShow)
{
    const struct
    {
        const char *name;
        bool logo, safe, shown;
    } cases[] = {{"option set", true, false, true},
                 {"option off", false, false, false},
                 {"safe start", true, true, false}};
    // Each case builds a new window, since the start window belongs to a window's first show.
    // Flags and options are set before that, because the window reads them during its start or at
    // the show.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SetDebugFlags(c.safe ? TDebugFlags{debugAbgesichertenModusZeigen} : TDebugFlags{});
        c.logo ? options.DisplFlags.include(dfShowLogo) : options.DisplFlags.exclude(dfShowLogo);
        const auto form = Started({});
        // The start window runs its own event loop, so it is looked at from a timer that runs in it.
        int seen = 0;
        QWidget *owner = nullptr;
        QString caption;
        QTimer probe;
        probe.setInterval(10);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            auto *start = qobject_cast<TFormStart *>(QApplication::activeModalWidget());
            // The window can already be the active modal one shortly before it is visible. Ticks
            // up to then are skipped, so the key goes to a window that is shown.
            if (!start || !start->isVisible())
                return;
            // Counts the ticks that met a visible start window. The key sent in the same tick ends
            // it, so a count of exactly 1 means that it appeared once and went away at that key.
            ++seen;
            owner = start->parentWidget();
            caption = start->windowTitle();
            QTest::keyClick(start, Qt::Key_Space);
        });
        probe.start();
        form->show();
        QCoreApplication::processEvents();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        if (c.shown) {
            ASSERT_TRUE(WaitFor([&] { return seen == 1; }));
            EXPECT_EQ(owner, form.get());
            EXPECT_EQ(caption, QStringLiteral("Morvellant"));
            EXPECT_TRUE(WaitFor([&] { return !form->findChild<TFormStart *>(); })) << "it frees itself";
            // A second show of the same window. The probe is still running, so another start
            // window would raise the count to 2 and fail the check below.
            form->hide();
            form->show();
            QCoreApplication::processEvents();
        }
        // For the two cases without a start window this is the actual check: the probe ran through
        // the whole show and met none.
        EXPECT_EQ(seen, c.shown ? 1 : 0);
    }
}

// Closing the main window ends a start window that is still up, at once and not after its time.
TEST_F(MainFormTest, ClosingTheMainWindowEndsTheStartWindow)
{
    options.DisplFlags.include(dfShowLogo);
    const auto form = Started({});
    bool closed = false;
    // Starts as true, so the test can only pass if the timer has really looked at the start window
    // after the close.
    bool startUp = true;
    QTimer probe;
    probe.setInterval(10);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        auto *start = qobject_cast<TFormStart *>(QApplication::activeModalWidget());
        if (closed || !start || !start->isVisible())
            return;
        // Closes the main window from inside the start window's own event loop. The closed flag
        // keeps later ticks from doing it again, and the next line reads the start window straight
        // after the close, with no event processed in between by the test.
        closed = form->close();
        startUp = start->isVisible();
    });
    probe.start();
    form->show();
    ASSERT_TRUE(WaitFor([&] { return closed; }));
    EXPECT_FALSE(startUp);
}

// The result export: the first asks for its file through the bus's save dialog, keeps it in the options
// and offers the export into it by name. The export that made the file wrote its header and keeps no
// place, so the next one appends; from then on the same measurement again replaces its line, another
// one is appended. A cancelled dialog changes nothing.
TEST_F(MainFormTest, ResultExportAsksItsFileOnceAndAppends)
{
    options.ExportOpt.Header = true;
    const auto form = Started({file});
    QAction *intoFile = form->Action(QStringLiteral("ExportResultFile"));
    EXPECT_FALSE(intoFile->isVisible()) << "no file yet";
    const QString csv = dir.filePath(QStringLiteral("Tür & Tor.csv"));
    // This export uses the shared save dialog, not the form's ExportDialog, so the answer has to
    // be queued on that object.
    Choose(*MessageSaveDialog, csv);
    form->Action(QStringLiteral("ExportResultDlg"))->trigger();
    EXPECT_EQ(MessageSaveDialog->windowTitle(), QStringLiteral("Ergebnis Daten speichern unter"));
    // Reads the file anew at each call. Splitting at LF leaves the CR on each line and adds an
    // empty last element, so a header and one result give 3 elements, and each further result adds
    // one.
    const auto lines = [&] {
        QFile read(csv);
        return read.open(QIODevice::ReadOnly) ? read.readAll().split('\n') : QList<QByteArray>();
    };
    QList<QByteArray> written = lines();
    ASSERT_EQ(written.size(), 3) << "header and one line, each ended by CR LF";
    EXPECT_TRUE(written[0].startsWith("Ident;Fmax;Feff;Fstat;Tdyn;Ttot;Energy;Speed;Date;Device\r"));
    EXPECT_TRUE(written[1].startsWith("Tuer_7;")) << written[1].toStdString();
    // Nine separators make ten fields, as many as the header names.
    EXPECT_EQ(written[1].count(';'), 9);
    EXPECT_TRUE(written[2].isEmpty());

    EXPECT_TRUE(intoFile->isVisible());
    // An action's text uses a single "&" as its mnemonic mark, so the one in the file name is
    // doubled there. The tool tip has no mnemonics and shows the name as it is.
    EXPECT_EQ(intoFile->text(), QStringLiteral("Ergebnis Export (Tür && Tor.csv)"));
    EXPECT_EQ(intoFile->toolTip(), QStringLiteral("Messung in Ergebnis-Datei \"Tür & Tor.csv\" anfügen"));
    // A second options object loads from the store, so it can see the path only if the export has
    // written it there and not just kept it in memory.
    TOptions stored;
    stored.Load({QStringLiteral("Morvellant")});
    EXPECT_EQ(stored.ExportOpt.ManuPath, csv) << "the file is kept in the stored options";

    // The first export kept no place in the file, so this one appends: header, two equal lines and
    // the empty end make 4. From here on the place is known, and the next trigger must leave the
    // content unchanged.
    intoFile->trigger();
    written = lines();
    ASSERT_EQ(written.size(), 4);
    EXPECT_EQ(written[2], written[1]);
    intoFile->trigger();
    EXPECT_EQ(lines(), written) << "the same measurement replaces its line";
    const QString other = dir.filePath(QStringLiteral("Zweite.qzdx"));
    ASSERT_TRUE(QFile::copy(file, other));
    // Another measurement with the same contents under a new name. The name alone must make the
    // export append a line, which then begins with "Zweite;".
    ASSERT_TRUE(form->LoadMeasFile(other));
    intoFile->trigger();
    written = lines();
    ASSERT_EQ(written.size(), 5);
    EXPECT_TRUE(written[3].startsWith("Zweite;")) << written[3].toStdString();

    QTimer::singleShot(0, MessageSaveDialog, [] { MessageSaveDialog->reject(); });
    form->Action(QStringLiteral("ExportResultDlg"))->trigger();
    EXPECT_EQ(lines(), written);
    EXPECT_EQ(options.ExportOpt.ManuPath, csv);
}

// A result file kept from an earlier run is offered from the start.
TEST_F(MainFormTest, ResultFileOfTheOptionsIsOfferedFromTheStart)
{
    // Set before the window is built, as its start decides whether the entry is offered. The file
    // is never created here: the path in the options is enough.
    options.ExportOpt.ManuPath = dir.filePath(QStringLiteral("Serie.csv"));
    const auto form = Started({});
    QAction *intoFile = form->Action(QStringLiteral("ExportResultFile"));
    EXPECT_TRUE(intoFile->isVisible());
    EXPECT_EQ(intoFile->text(), QStringLiteral("Ergebnis Export (Serie.csv)"));

    // The file and export menus as the user opens them.
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    for (const auto &[title, action] :
         {std::pair{"Datei", "FilePrintSetup"}, std::pair{"Export", "ExportResultDlg"}}) {
        QMenu *menu = nullptr;
        // Compares captions without the mnemonic mark, so the test does not depend on which letter
        // carries the access key.
        for (QAction *item : form->menuBar()->actions())
            if (item->text().remove(u'&') == QLatin1String(title))
                menu = item->menu();
        ASSERT_TRUE(menu) << title;
        menu->popup(form->mapToGlobal(QPoint(0, form->menuBar()->height())));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        EXPECT_TRUE(menu->actions().contains(form->Action(QString::fromLatin1(action)))) << title;
        Keep(*menu, (QByteArray("Menue-") + title).constData());
        menu->hide();
    }
}

// No two visible entries of the menu bar, or of one of its menus, answer to the same access key.
TEST_F(MainFormTest, AccessKeysAreUniqueInEveryMenu)
{
    const auto form = Started({});
    // Gives the letter after the first "&" in lower case, so "&Datei" and "&drucken" would both
    // yield d and clash. A caption without a mark, or with one at its very end, gives a null
    // character and takes no key.
    const auto key = [](const QString &caption) {
        const qsizetype amp = caption.indexOf(u'&');
        return amp >= 0 && amp + 1 < caption.size() ? caption.at(amp + 1).toLower() : QChar();
    };
    // A std::function because the check calls itself for submenus, which a lambda held in an auto
    // variable cannot do by name.
    const std::function<void(const QString &, const QList<QAction *> &)> check =
        [&](const QString &where, const QList<QAction *> &items) {
            // A new map for each level: a letter may occur again in another menu, as only the
            // entries shown together compete for it.
            QMap<QChar, QString> taken;
            for (QAction *item : items) {
                if (!item->isVisible() || item->isSeparator())
                    continue;
                const QChar c = key(item->text());
                if (!c.isNull()) {
                    EXPECT_FALSE(taken.contains(c))
                        << where.toStdString() << ": " << taken.value(c).toStdString() << " and "
                        << item->text().toStdString();
                    taken.insert(c, item->text());
                }
                if (item->menu())
                    check(item->text(), item->menu()->actions());
            }
        };
    check(QStringLiteral("Menüleiste"), form->menuBar()->actions());
}

// The view menu checks the view the charts show, however it was switched.
TEST_F(MainFormTest, ViewMenuChecksTheViewShown)
{
    const auto form = Started({file});
    QAction *single = form->Action(QStringLiteral("Einzel"));
    QAction *multi = form->Action(QStringLiteral("Gesamt"));
    const auto checks = [&] { return std::pair{single->isChecked(), multi->isChecked()}; };
    // Which view comes first is left open; the two checks only have to agree with the chart state
    // and so exclude each other.
    EXPECT_EQ(checks(),
              std::pair(!form->ChartManager().State().IsMulti, form->ChartManager().State().IsMulti))
        << "one of the two from the start";
    // The steps build on each other, each starting from the view the last one left. The "again"
    // steps matter because triggering a checkable action can toggle its check off, while the view
    // shown stays the same. "Messung 2" switches through the charts and not through this menu.
    const struct
    {
        const char *how;
        std::function<void()> act;
        bool multiShown;
    } steps[] = {
        {"Gesamtansicht", [&] { multi->trigger(); }, true},
        {"Messung 2", [&] { form->ChartManager().Action(2)->trigger(); }, false},
        {"Gesamtansicht", [&] { multi->trigger(); }, true},
        {"Gesamtansicht again", [&] { multi->trigger(); }, true},
        {"Einzelansicht", [&] { single->trigger(); }, false},
        {"Einzelansicht again", [&] { single->trigger(); }, false},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.how);
        step.act();
        EXPECT_EQ(form->ChartManager().State().IsMulti, step.multiShown);
        EXPECT_EQ(checks(), std::pair(!step.multiShown, step.multiShown));
    }
}

// The language menu shows the flag of the options' language, and a globe for the system's, from the start
// on (only German has its texts here, so the other languages are the options' choice of an earlier start);
// the menu bar shows the flag beside the menu's name, not instead of it.
TEST_F(MainFormTest, LanguageMenuShowsTheLanguagesPicture)
{
    // For each language two pixels of the 24 by 16 picture and their expected colours as ARGB. The
    // second one for "Lokalsprache" is a corner outside the globe, which has to be fully
    // transparent.
    const struct
    {
        const char *action;
        quint32 locale;
        QPoint at[2];
        QRgb colour[2];
    } cases[] = {
        {"Lokalsprache", 1024, {{7, 6}, {1, 1}}, {0xff6fa8dc, 0x00000000}},
        {"Englisch", 9, {{12, 8}, {8, 1}}, {0xffc8102e, 0xff012169}},
        {"Franzoesisch", 12, {{2, 8}, {21, 8}}, {0xff002395, 0xffed2939}},
        {"Italienisch", 16, {{2, 8}, {21, 8}}, {0xff009246, 0xffce2b37}},
        {"Spanisch", 10, {{12, 1}, {12, 8}}, {0xffaa151b, 0xfff1bf00}},
        {"Deutsch", 7, {{12, 2}, {12, 13}}, {0xff000000, 0xffffce00}},
    };
    // Declared outside the loop because the window of the last case, German, is used again below.
    // A new entry at the end of the table would change the language of that part.
    std::unique_ptr<TFormMain> form;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.action);
        // The old window goes before the options change, so there is never a second main window
        // beside it.
        form.reset();
        options.SetLocale(c.locale);
        form = Started({});
        EXPECT_TRUE(form->Action(QString::fromLatin1(c.action))->isChecked());
        const TActionClient menu = FindClientByTag({form->menuBar()}, 700);
        ASSERT_TRUE(menu.Action);
        // The ratio of 1.0 asks for exactly 24 by 16 pixels whatever the screen's scaling is;
        // otherwise the table's coordinates would hit other places.
        const QImage picture = menu.Action->icon().pixmap(QSize(24, 16), 1.0).toImage();
        ASSERT_EQ(picture.size(), QSize(24, 16));
        for (int i = 0; i < 2; ++i) {
            const QColor seen = picture.pixelColor(c.at[i]);
            const QColor expected = QColor::fromRgba(c.colour[i]);
            // The differences of all four channels are added and may reach 60, which leaves room
            // for smoothed edges. 15 in each channel still passes, while a wrong stripe, such as
            // blue in place of red, is far beyond it.
            EXPECT_LE(std::abs(seen.red() - expected.red()) + std::abs(seen.green() - expected.green()) +
                          std::abs(seen.blue() - expected.blue()) + std::abs(seen.alpha() - expected.alpha()),
                      60)
                << seen.name(QColor::HexArgb).toStdString() << " at " << c.at[i].x() << "," << c.at[i].y();
        }
    }
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    const TActionClient menu = FindClientByTag({form->menuBar()}, 700);
    // The entry has to be wider than its caption by more than 16 pixels. A flag alone or a caption
    // alone would not be expected to fill that width.
    EXPECT_GT(form->menuBar()->actionGeometry(menu.Action).width(),
              form->menuBar()->fontMetrics().horizontalAdvance(QStringLiteral("Sprache")) + 16)
        << "the flag and the caption";
    Keep(*form, "Hauptfenster-Sprache");
}
} // namespace

namespace {
// The service actions reach a menu only through the customisation dialog, the database's connect and
// creation the file menu: each one opens the window registered under its name.
TEST_F(MainFormTest, ServiceActionsOpenTheirRegisteredWindows)
{
    const auto form = Started({});
    const struct
    {
        const char *action, *window;
    } cases[] = {{"TestFlags", "Flags"},        {"SensorDebug", "Debug"},      {"SensorWatch", "Watch"},
                 {"SensorLogger", "SenLogger"}, {"DbLogger", "DbLogger"},      {"DdeLogger", "DdeLogger"},
                 {"XmlLogger", "XmlLogger"},    {"RemoteLogger", "RemLogger"}, {"Reply", "Reply"},
                 {"Console", "Console"},        {"Connect", "Connect"},        {"Creation", "Creation"}};
    QStringList made;
    for (const auto &c : cases) {
        const QString window = QString::fromLatin1(c.window);
        // Replaces the class behind each window name by a plain widget that notes its name. All
        // names are registered before the first trigger, so an action that opens the wrong window
        // is still recorded. The name is captured by value because it ends with the loop pass.
        TFormManager::Instance()->FormLook(window).FormClass = [&made, window](QWidget *owner) -> QWidget * {
            made << window;
            // The loggers are modal: the window ends its own wait.
            auto *form = new QWidget(owner, Qt::Window);
            QTimer::singleShot(0, form, &QWidget::close);
            return form;
        };
    }
    for (const auto &c : cases) {
        QAction *action = form->Action(QString::fromLatin1(c.action));
        ASSERT_TRUE(action) << c.action;
        EXPECT_FALSE(action->text().isEmpty()) << c.action;
        action->trigger();
        ASSERT_FALSE(made.isEmpty()) << c.action;
        // Checks the name after each trigger; together with the total at the end this shows that
        // each action opened one window and no other.
        EXPECT_EQ(made.last(), QString::fromLatin1(c.window)) << c.action;
    }
    EXPECT_EQ(made.size(), static_cast<qsizetype>(std::size(cases)));
}
} // namespace

namespace {
// The developer's test of the dialog answering runs from its action, which stays disabled until the
// test ends, also when it fails; without a test the action does nothing.
TEST_F(MainFormTest, TheTestActionRunsTheDialogTestOnceAtATime)
{
    const auto form = Started({});
    QAction *action = form->Action(QStringLiteral("TestAction"));
    ASSERT_TRUE(action);
    EXPECT_EQ(action->text(), QStringLiteral("Test"));
    // No test has been set yet, so the trigger must pass without effect and leave the action
    // enabled.
    action->trigger();
    EXPECT_TRUE(action->isEnabled());

    QList<bool> enabledWhileRunning;
    form->SetDialogTest([&] {
        enabledWhileRunning << action->isEnabled();
        // A dialog of the test lets the user reach the action again.
        action->trigger();
    });
    action->trigger();
    EXPECT_EQ(enabledWhileRunning, QList<bool>{false}) << "run once, not again from inside";
    EXPECT_TRUE(action->isEnabled());

    form->SetDialogTest([] { throw Exception(QStringLiteral("Test gescheitert")); });
    // Called directly and not through the action, because Qt does not support exceptions that pass
    // through a signal and slot call. The check after it shows that the action is enabled again on
    // this way out too.
    EXPECT_THROW(form->TestActionExecute(), Exception);
    EXPECT_TRUE(action->isEnabled()) << "enabled again after a failure";
}
} // namespace
