#include "app/ActnManX.h"
#include "app/Chart.View.h"
#include "app/FileList.h"
#include "app/Form_Prop.h"
#include "app/Frame_Prop.h"
#include "app/LimitForm.h"
#include "app/Main.Charts.h"
#include "app/Main.Form.h"
#include "app/Unit_Options.h"
#include "foundation/base/DebugFlags.h"
#include "foundation/base/Global.h"
#include "foundation/registry/tests/TempHives.h"
#include "measurement/Measure.Main.h"
#include "testsupport/WaitFor.h"
#include "ui/ExtCtrlsX.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAre;

namespace {
class MainFormTest : public testing::Test
{
protected:
    TempHives hives;
    QTemporaryDir dir;
    TOptions options;
    QString file = dir.filePath(QStringLiteral("Tuer_7.qzdx"));

    void SetUp() override
    {
        options.Load({QStringLiteral("Morvellant")});
        ASSERT_TRUE(QFile::copy(QStringLiteral(MORV_TEST_DATA "/Tuer_7.qzdx"), file));
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    }
    void TearDown() override
    {
        SetDebugFlags({});
        InstanceNumber = 0;
        InstanceName.clear();
    }
    // The window after its deferred start with the command line.
    std::unique_ptr<TFormMain> Started(const QStringList &arguments)
    {
        auto form =
            std::make_unique<TFormMain>(options, QStringList{QStringLiteral("Morvellant")} + arguments);
        EXPECT_TRUE(WaitFor([&] { return form->PendingIdleActions() == 0 && form->FileHistory(); }));
        EXPECT_TRUE(WaitFor([&] { return form->PendingIdleActions() == 0; }));
        return form;
    }
    // Answers the next message box with the button of that caption.
    static void Answer(const QString &caption, QString *text = nullptr)
    {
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
    const QList<TLineSeries *> &all = form->ChartManager().Chart(6)->Series();
    EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const TLineSeries *s) { return s->Count() > 0; }), 5)
        << "the chart of all rows shows the five";
    for (int slot = 1; slot <= 5; ++slot)
        EXPECT_GT(form->ChartManager().Slot(slot).Line->Count(), 0) << slot;
    EXPECT_EQ(form->ChartManager().State().Number, 2) << "the switch -2 shows the second chart";
    EXPECT_EQ(form->FileHistory()->Last(), file);
    EXPECT_EQ(form->DirList()->Index(), 0);
    EXPECT_FALSE(form->Action(QStringLiteral("FileSave"))->isEnabled());
}

TEST_F(MainFormTest, FileStateFollowsTheMasks)
{
    const auto form = Started({});
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Morvellant"));
    form->UpdateView(0x0260);
    EXPECT_EQ(form->StatusText(2), QStringLiteral("Neu")) << "a new measurement is not marked changed";
    ASSERT_TRUE(form->LoadMeasFile(file));
    form->UpdateView(0x0260);
    EXPECT_EQ(form->StatusText(2), QStringLiteral("Geändert"));
    EXPECT_TRUE(form->Action(QStringLiteral("FileSave"))->isEnabled());
    EXPECT_EQ(UpdateFlagsOf(0x05DB), (TUpdateFlags{uvStatus, uvCharts, uvAxis, uvRows, uvResults, uvCaption,
                                                   uvFileState, uvDetails}));
}

// The operator's way: Ctrl+E opens the properties dialog, a typed customer and OK mark the file changed,
// saving keeps it, and the reloaded file holds the customer.
TEST_F(MainFormTest, EditedPropertySurvivesSaveAndReload)
{
    const auto form = Started({file});
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QTimer::singleShot(0, [] {
        ASSERT_TRUE(WaitFor([] { return qobject_cast<TFormProp *>(QApplication::activeModalWidget()); }));
        auto *dialog = qobject_cast<TFormProp *>(QApplication::activeModalWidget());
        QWidget *customer = dialog->FrameProp()->EditKunde;
        customer->setFocus();
        QTest::keyClick(customer, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(customer, QStringLiteral("Neue Kundschaft"));
        QTest::mouseClick(dialog->ButtonOk(), Qt::LeftButton);
    });
    QTest::keySequence(form.get(), QKeySequence(Qt::CTRL | Qt::Key_E));
    EXPECT_EQ(form->Meas().Rule().Prop.Bas.Kunde.ToString(), QStringLiteral("Neue Kundschaft"));
    EXPECT_EQ(form->StatusText(2), QStringLiteral("Geändert"));
    form->Action(QStringLiteral("FileSave"))->trigger();
    EXPECT_EQ(form->StatusText(2), QStringLiteral("Gesichert"));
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
    bool opened = false;
    QTimer::singleShot(0, [&opened] {
        opened = WaitFor([] { return qobject_cast<TFormLimit *>(QApplication::activeModalWidget()); });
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
    const QString before = form->Meas().Rule().Prop.Bas.Kunde.ToString();
    QTimer::singleShot(0, [] {
        ASSERT_TRUE(WaitFor([] { return qobject_cast<TFormProp *>(QApplication::activeModalWidget()); }));
        auto *dialog = qobject_cast<TFormProp *>(QApplication::activeModalWidget());
        QTest::keyClicks(dialog->FrameProp()->EditKunde, QStringLiteral("xyz"));
        QTest::mouseClick(dialog->ButtonCancel(), Qt::LeftButton);
    });
    form->Action(QStringLiteral("FileProps"))->trigger();
    EXPECT_EQ(form->Meas().Rule().Prop.Bas.Kunde.ToString(), before);
    EXPECT_EQ(form->StatusText(2), QStringLiteral("Gesichert"));
}

TEST_F(MainFormTest, SaveQuestionDecidesWhetherAnotherFileOpens)
{
    const auto form = Started({file});
    const QString other = dir.filePath(QStringLiteral("Zweite.qzdx"));
    ASSERT_TRUE(QFile::copy(file, other));
    form->UpdateView(0x0260);
    QString question;
    Answer(QStringLiteral("Abbrechen"), &question);
    EXPECT_FALSE(form->OpenMeasFile(other, form.get()));
    EXPECT_EQ(question, QStringLiteral("Sollen die Änderungen in \"Tuer_7\" gespeichert werden?"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Morvellant  [Tuer_7]"));
    Answer(QStringLiteral("&Nein"));
    EXPECT_TRUE(form->OpenMeasFile(other, form.get()));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Morvellant  [Zweite]"));
    EXPECT_THAT(form->FileHistory()->Files(), ElementsAre(file, other));
    EXPECT_EQ(form->DirList()->GetCount(), 2);
    form->Action(QStringLiteral("FilePred"))->trigger();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Morvellant  [Tuer_7]")) << "the folder list walks back";
}

// Answers the next run of the dialog with name, as the user would type it and confirm.
void Choose(QFileDialog &dialog, const QString &name)
{
    QTimer::singleShot(0, &dialog, [&dialog, name] {
        if (QWidget *focus = dialog.focusWidget())
            focus->clearFocus();
        dialog.selectFile(name);
        static_cast<QDialog &>(dialog).accept();
    });
}

TEST_F(MainFormTest, SaveAsAndExportsGoWhereTheDialogSays)
{
    const auto form = Started({file});
    const QString copy = dir.filePath(QStringLiteral("Kopie.qzdx"));
    Choose(form->SaveDialog(), copy);
    form->FileSaveAsExecute();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Morvellant  [Kopie]"));
    EXPECT_EQ(form->FileHistory()->Last(), copy);
    EXPECT_EQ(form->DirList()->GetCount(), 2) << "the folder is read anew with the copy";

    QDir(dir.path()).mkdir(QStringLiteral("export"));
    const QString text = dir.filePath(QStringLiteral("export/Tuer.txt"));
    Choose(form->ExportDialog(), text);
    form->ExportTextExecute();
    EXPECT_GT(QFileInfo(text).size(), 0);
    EXPECT_EQ(QDir(options.ExportPath), QDir(dir.filePath(QStringLiteral("export"))))
        << "the export folder is remembered";
    const QString chart = dir.filePath(QStringLiteral("export/Kurve.png"));
    Choose(form->ExportDialog(), chart);
    form->ExportChartExecute();
    EXPECT_FALSE(QImage(chart).isNull());
    QTimer::singleShot(0, &form->ExportDialog(), [&] { form->ExportDialog().reject(); });
    form->ExportTextExecute();
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("export"))).entryList(QDir::Files).size(), 2)
        << "a cancelled export writes nothing";
}

TEST_F(MainFormTest, UnreadableFileLeavesTheHistory)
{
    const auto form = Started({file});
    const QString gone = dir.filePath(QStringLiteral("Fehlt.qzdx"));
    form->FileHistory()->Enter(gone);
    EXPECT_ANY_THROW(form->OpenMeasFile(gone, form.get()));
    EXPECT_THAT(form->FileHistory()->Files(), ElementsAre(file));
}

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
    SetDebugFlags({debugAbgesichertenModusZeigen});
    InstanceNumber = 0;
    InstanceName.clear();
    const auto form = Started({file});
    EXPECT_EQ(form->windowTitle(),
              QStringLiteral("Morvellant   \"A b g e s i c h e r t e r  M o d u s\"  [Tuer_7]"));
}
} // namespace

// The language menu checks the options' language, "System" for none; choosing one keeps it in the
// options. The box windows are reached from the Sensor menu by their short-cuts.
TEST_F(MainFormTest, LanguageAndSensorMenus)
{
    const auto form = Started({});
    const QStringList languages = {QStringLiteral("Lokalsprache"), QStringLiteral("Deutsch"),
                                   QStringLiteral("Englisch"),     QStringLiteral("Franzoesisch"),
                                   QStringLiteral("Italienisch"),  QStringLiteral("Spanisch")};
    const auto checked = [&] {
        QStringList names;
        for (const QString &name : languages)
            if (form->Action(name)->isChecked())
                names << name;
        return names;
    };
    options.SetLocale(0);
    form->SetLanguage(0);
    EXPECT_EQ(checked(), QStringList{QStringLiteral("Lokalsprache")});
    form->Action(QStringLiteral("Englisch"))->trigger();
    EXPECT_EQ(options.Locale(), 9u);
    EXPECT_EQ(checked(), QStringList{QStringLiteral("Englisch")});
    form->Action(QStringLiteral("Franzoesisch"))->trigger();
    EXPECT_EQ(options.Locale(), 12u);
    EXPECT_EQ(checked(), QStringList{QStringLiteral("Franzoesisch")});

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
