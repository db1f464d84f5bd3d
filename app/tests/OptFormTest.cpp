/*
 * Tests the options dialog and the export format form by working their controls. LoadOptions
 * copies the options into the controls and StoreOptions copies them back, so a test sets options,
 * loads, operates controls, stores and compares. The export settings take a detour through
 * ExportWorkingCopy, one object shared by both forms, which is why the format tests reset it
 * first. Modal boxes and dialogs block their caller, so the code that answers them is queued on a
 * timer beforehand.
 */
#include "app/options/OptForm.h"
#include "app/main/Dialogs.Handler.h"
#include "app/options/PlugIn.Switches.h"
#include "app/options/Unit_Options.h"
#include "app/paint/ExportFormat.Form.h"
#include "foundation/registry/tests/TempHives.h"
#include "testsupport/WaitFor.h"
#include "ui/tests/Screenshot.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class OptionsDialog : public testing::Test
{
protected:
    OptionsDialog()
    {
        options.Load({QStringLiteral("Morvellant")});
        form = new TFormOptions(options);
        // The fixture deletes the form itself; if closing deleted it too, the destructor would
        // free it a second time.
        form->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    ~OptionsDialog() override { delete form; }

    template <class T>
    T *Control(const char *name) const
    {
        // A missing control is reported by name, but the null pointer is still returned, so the
        // caller's next access would crash.
        T *control = form->Control<T>(name);
        EXPECT_TRUE(control) << name;
        return control;
    }
    QButtonGroup *PathGroup() const
    {
        return form->findChild<QButtonGroup *>(QStringLiteral("RadioGroupPathButtons"));
    }

    // Stands before options so that the temporary registry is in place when they are loaded and
    // goes away after them.
    TempHives hives;
    TOptions options;
    TFormOptions *form = nullptr;
};

// Answers the next message box with the button of that caption.
void Answer(const QString &caption)
{
    // The timer fires inside the event loop that the message box starts. Answer must therefore be
    // called before the step that opens the box. If no button has the caption, the box stays open
    // and the test waits.
    QTimer::singleShot(0, [caption] {
        ASSERT_TRUE(WaitFor([] { return qobject_cast<QMessageBox *>(QApplication::activeModalWidget()); }));
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        for (QAbstractButton *button : box->buttons())
            if (button->text() == caption)
                button->click();
    });
}

} // namespace

TEST_F(OptionsDialog, TheExportStepIsANumberFrom2To500)
{
    // Numbers outside the range are pulled to its nearer end: 1000 becomes 500, and 1 and -7
    // become 2. Text that is no number, or is empty, also gives 2. Blanks around a number do not
    // matter.
    const struct
    {
        const char *Text;
        int Stored;
    } cases[] = {{"1000", 500}, {"1", 2},   {"-7", 2},      {"zwei", 2},
                 {"", 2},       {"64", 64}, {" 500 ", 500}, {"3", 3}};
    form->LoadOptions();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Text);
        // Sets free text, which works because the box is editable; in a fixed list, text that
        // matches no entry would change nothing.
        Control<QComboBox>("ComboBoxDelta")->setCurrentText(QString::fromLatin1(c.Text));
        form->StoreOptions();
        EXPECT_EQ(options.ExpDelta, c.Stored);
    }
}

TEST_F(OptionsDialog, SwitchingToQdasChangesTheFileNameAndTheDecimalSeparator)
{
    // Fixed mode is chosen so that the path field is the active one and its extension can be
    // watched.
    options.ExportOpt.Format = expCSV;
    options.ExportOpt.DecSeperator = dsComma;
    options.ExportOpt.AutoExport = true;
    options.ExportOpt.AutoMode = xamFix;
    options.ExportOpt.FixPath = QStringLiteral("/Export/Erg.csv");
    form->LoadOptions();
    EXPECT_TRUE(Control<QLineEdit>("EditExportPath")->isEnabled());
    EXPECT_FALSE(Control<QLineEdit>("EditExportName")->isEnabled());
    Control<QRadioButton>("RadioButtonQDAS")->click();
    EXPECT_EQ(Control<QLineEdit>("EditExportPath")->text(), QStringLiteral("/Export/Erg.dfx"));
    EXPECT_EQ(ExportWorkingCopy().Format, expQDAS);
    // The change reaches the working copy at the click, before anything is stored in the options.
    EXPECT_EQ(ExportWorkingCopy().DecSeperator, dsPeriod);
    Control<QRadioButton>("RadioButtonCSV")->click();
    EXPECT_EQ(Control<QLineEdit>("EditExportPath")->text(), QStringLiteral("/Export/Erg.csv"));
    // Going back to CSV restores the extension but not the comma: the period set by the change to
    // Q-DAS stays.
    EXPECT_EQ(ExportWorkingCopy().DecSeperator, dsPeriod);
    form->StoreOptions();
    EXPECT_EQ(options.ExportOpt.Format, expCSV);
    EXPECT_EQ(options.ExportOpt.FixPath, QStringLiteral("/Export/Erg.csv"));
}

TEST_F(OptionsDialog, TheAutomaticExportEnablesItsPathsByItsChoice)
{
    options.ExportOpt.AutoExport = false;
    // The mode is already set although the automatic export is off. All choices stay disabled
    // until the check box is clicked, and then the stored mode decides which field opens.
    options.ExportOpt.AutoMode = xamUpload;
    form->LoadOptions();
    for (const char *name : {"RadioButtonUpload", "RadioButtonFix"})
        EXPECT_FALSE(Control<QRadioButton>(name)->isEnabled()) << name;
    EXPECT_FALSE(Control<QLineEdit>("EditExportName")->isEnabled());
    Control<QCheckBox>("CheckBoxAutoExport")->click();
    EXPECT_TRUE(Control<QLineEdit>("EditExportName")->isEnabled());
    EXPECT_FALSE(Control<QLineEdit>("EditExportPath")->isEnabled());
    // The two fields swap: the fixed mode uses the path field, the upload mode the name field.
    Control<QRadioButton>("RadioButtonFix")->click();
    EXPECT_FALSE(Control<QLineEdit>("EditExportName")->isEnabled());
    EXPECT_TRUE(Control<QLineEdit>("EditExportPath")->isEnabled());
}

TEST_F(OptionsDialog, MovingMeasurementsAndAutomaticFoldersExcludeEachOther)
{
    // sfDatePath corresponds to button 2 of the path group.
    options.SensFlags = {sfDatePath};
    form->LoadOptions();
    EXPECT_EQ(PathGroup()->checkedId(), 2);
    // Ticking the move option sends the group back to button 0, and choosing button 2 below clears
    // the tick again. The later choice wins in both directions.
    Control<QCheckBox>("CheckBoxMove")->click();
    EXPECT_EQ(PathGroup()->checkedId(), 0);
    PathGroup()->button(2)->click();
    EXPECT_FALSE(Control<QCheckBox>("CheckBoxMove")->isChecked());
    form->StoreOptions();
    EXPECT_TRUE(options.SensFlags.contains(sfDatePath));
    EXPECT_FALSE(options.SensFlags.contains(sfBlockPath));
    // The tick was undone by the group, so storing must not leave both flags in the set.
    EXPECT_FALSE(options.SensFlags.contains(sfMoveFile));
}

TEST_F(OptionsDialog, TheControlsCarryTheOptionsThereAndBack)
{
    options.DisplFlags = {dfShowLogo, dfStatusHint};
    options.ValidColor = 0x00DDFFDD;
    options.Mittelzeit = 250;
    options.History = 0;
    options.Margin.Top = 3;
    options.Margin.Left = 4;
    options.Margin.Right = 5;
    options.Margin.Bottom = 6;
    options.User.Info = {QStringLiteral("Prüfstelle Nord"), QStringLiteral("Halle 2")};
    options.ExpFlags = {efHeader, efData};
    // sfChangeRule is what enables the rule box; it is taken away again through its check box
    // below.
    options.SensFlags = {sfChangeRule, sfBlockPath};
    options.Richtlinie = richtTutF;
    options.AllowMulti = true;
    options.CalFile = QStringLiteral("res://Kalibrierschein.htm");
    options.StabZeit = 1500;
    form->LoadOptions();
    EXPECT_TRUE(Control<QComboBox>("ComboBoxRule")->isEnabled());
    EXPECT_EQ(Control<QComboBox>("ComboBoxPort")->itemText(0), QStringLiteral("Auto"));
    // These fixed entries come before any real ports, so their positions do not depend on the
    // machine.
    EXPECT_EQ(Control<QComboBox>("ComboBoxRef")->itemText(0), QStringLiteral("None"));
    EXPECT_EQ(Control<QComboBox>("ComboBoxRef")->itemText(1), QStringLiteral("Auto"));
    Control<QCheckBox>("CheckBoxChangeRule")->click();
    EXPECT_FALSE(Control<QComboBox>("ComboBoxRule")->isEnabled());

    form->StoreOptions();
    EXPECT_EQ(options.DisplFlags, TDisplFlags({dfShowLogo, dfStatusHint}));
    EXPECT_EQ(options.ValidColor, 0x00DDFFDD);
    EXPECT_EQ(options.Mittelzeit, 250u);
    EXPECT_EQ(options.History, 0);
    EXPECT_EQ(options.Margin.Left, 4);
    EXPECT_EQ(options.Margin.Bottom, 6);
    EXPECT_EQ(options.User.Info[0], QStringLiteral("Prüfstelle Nord"));
    EXPECT_EQ(options.ExpFlags, TExpFlags({efHeader, efData}));
    EXPECT_EQ(options.SensFlags, TSensFlags({sfBlockPath}));
    // The rule box is disabled by now, yet its choice is still stored: losing sfChangeRule does
    // not reset the standard.
    EXPECT_EQ(options.Richtlinie, richtTutF);
    EXPECT_TRUE(options.AllowMulti);
    EXPECT_EQ(options.CalFile, QStringLiteral("res://Kalibrierschein.htm"));
    EXPECT_EQ(options.StabZeit, 1500);
    // The test sets no style, so it merely requires that the box gives back some name.
    EXPECT_FALSE(options.Style.isEmpty());
}

TEST_F(OptionsDialog, AnEmptyFixedExportPathIsAskedForOnOk)
{
    const TDialogHandlerVcl handler;
    // Automatic export to a fixed place with an empty path is the combination that makes OK ask a
    // question.
    options.ExportOpt.AutoExport = true;
    options.ExportOpt.AutoMode = xamFix;
    options.ExportOpt.FixPath.clear();
    options.History = 9;
    form->LoadOptions();
    form->show();
    // Differs from the 9 in the options, so the last check can tell whether the dialog stored
    // anything.
    Control<QSpinBox>("EditHist")->setValue(3);

    Answer(QStringLiteral("OK"));
    // done opens the message box and returns after it is answered, hence the Answer call in the
    // line above.
    form->done(QDialog::Accepted);
    EXPECT_TRUE(form->isVisible()) << "OK keeps the dialog open for a correction";

    Answer(QStringLiteral("Abbrechen"));
    form->done(QDialog::Accepted);
    EXPECT_FALSE(form->isVisible());
    // Cancelling the question turns the accepted close into a rejected one, and the edited 3 does
    // not reach the options.
    EXPECT_EQ(form->result(), QDialog::Rejected);
    EXPECT_EQ(options.History, 9);
}

TEST_F(OptionsDialog, ALogoThatCannotBeReadIsForgotten)
{
    options.User.Logo = QStringLiteral("/gibt/es/nicht.png");
    form->LoadOptions();
    EXPECT_THROW(
        {
            try {
                // The error is checked here and thrown again, so that the surrounding macro still
                // sees its type. It must name the file and carry the original exception inside.
                form->LoadLogo();
            } catch (const EMorvellant &error) {
                EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QStringLiteral("/gibt/es/nicht.png")));
                EXPECT_TRUE(error.InnerException());
                throw;
            }
        },
        EMorvellant);
    // After the failure the edited path is empty, so a later store does not bring the bad name
    // back.
    EXPECT_TRUE(form->EditLogo().isEmpty());
}

TEST_F(OptionsDialog, ThePagesAsTheUserSeesThem)
{
    form->LoadOptions();
    form->show();
    ASSERT_EQ(form->PageControl()->count(), 9);
    const char *const pages[] = {"TabSheetDisplay", "TabSheetResExp", "TabSheetSensor", "TabSheetKalib"};
    for (const char *page : pages) {
        // A tab widget shows just its current page, so the page is switched before Keep is called
        // for it.
        form->PageControl()->setCurrentWidget(Control<QWidget>(page));
        Keep(*form, page);
    }
}

namespace {

// Three plug-ins, the first one on, the other two not installed; records what the dialog switches.
class FakeSwitches : public IPlugInSwitches
{
public:
    QList<TPlugInSwitch> PlugInSwitches() const override { return Items; }
    void SetPlugInActive(int index, bool active) override
    {
        // Records index and new state as digits: switching off the first plug-in reads "0:0".
        Calls << QStringLiteral("%1:%2").arg(index).arg(active);
        Items[index].Active = active;
    }
    std::uint32_t Activations() const override { return 0; }

    // The first entry leaves out the last member and so takes its default, which the dialog treats
    // as installed; the other two set it to false.
    QList<TPlugInSwitch> Items{{QStringLiteral("Rurudov"), QStringLiteral("Rurudov-Daten importieren"),
                                QStringLiteral("1.8.0.31"), true},
                               {QStringLiteral("Ranvik"), QStringLiteral("Ranvik - Fernsteuerung"),
                                QStringLiteral("n.a."), false, false},
                               {QStringLiteral("QZDB"),
                                QStringLiteral("Datenbank - Export für Sensor-Fertigung"),
                                QStringLiteral("n.a."), false, false}};
    QStringList Calls;
};

} // namespace

// The plug-in page lists every plug-in by its description, checked while it is on; one that is not
// installed is greyed, has no check box and says so. OK switches each installed plug-in by its line (here
// the user turns the first off and tries the third with the keyboard), Cancel switches none.
TEST_F(OptionsDialog, ThePlugInLinesSwitchThePlugInsOnOk)
{
    // The space key on the third line has no effect because that plug-in is not installed, so OK
    // yields a single call.
    const struct
    {
        const char *Button;
        QStringList Calls;
    } cases[] = {{"ButtonOk", {QStringLiteral("0:0")}}, {"ButtonCancel", {}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Button);
        // Built anew for each button, because SetPlugInActive changes the items and the record of
        // calls.
        FakeSwitches plugIns;
        auto *dialog = new TFormOptions(options, &plugIns);
        QStringList lines;
        // Queued before exec, whose event loop runs it. The captured locals stay alive because
        // exec returns after the button click at the end.
        QTimer::singleShot(0, [&] {
            ASSERT_TRUE(WaitFor([&] { return dialog->isVisible(); }));
            dialog->PageControl()->setCurrentWidget(dialog->Control<QWidget>("TabSheetPlugIns"));
            auto *list = dialog->Control<QListWidget>("CheckListBoxPlugIn");
            for (int i = 0; i < list->count(); ++i) {
                const QListWidgetItem &item = *list->item(i);
                // Each line gives two strings: the text with its check state, or a dash if it
                // cannot be checked, and then 1 or 0 for enabled. Check state 2 is Qt::Checked.
                lines << (item.flags().testFlag(Qt::ItemIsUserCheckable)
                              ? QStringLiteral("%1 %2").arg(item.text()).arg(item.checkState())
                              : QStringLiteral("%1 -").arg(item.text()))
                      << QString::number(item.flags().testFlag(Qt::ItemIsEnabled));
            }
            list->setFocus();
            for (int row : {0, 2}) {
                list->setCurrentRow(row);
                QTest::keyClick(list, Qt::Key_Space);
            }
            Keep(*dialog, "TabSheetPlugIns");
            QTest::mouseClick(dialog->Control<QPushButton>(c.Button), Qt::LeftButton);
        });
        dialog->exec();
        // The lines were read before the keys were pressed, so the first plug-in still counts as
        // checked here although OK switches it off.
        EXPECT_EQ(
            lines,
            (QStringList{QStringLiteral("Rurudov-Daten importieren 2"), QStringLiteral("1"),
                         QStringLiteral("Ranvik - Fernsteuerung (nicht installiert) -"), QStringLiteral("0"),
                         QStringLiteral("Datenbank - Export für Sensor-Fertigung (nicht installiert) -"),
                         QStringLiteral("0")}));
        EXPECT_EQ(plugIns.Calls, c.Calls);
    }
}

TEST(ExportFormat, ACommaServesNeverAsBothSeparators)
{
    TExportOptions &work = ExportWorkingCopy();
    // The working copy outlives the tests, so values from an earlier one are cleared first.
    work = {};
    work.Format = expCSV;
    TFormExpFormat form;
    form.LoadFormat();
    EXPECT_EQ(form.ComboBoxValSep()->count(), 4);
    form.ComboBoxValSep()->setCurrentIndex(int(esComma));
    // Entry 0 of the decimal box would clash with the comma chosen above; storing resolves this in
    // favour of the value separator and saves a period.
    form.ComboBoxDecSep()->setCurrentIndex(0);
    form.RadioDate(1)->setChecked(true);
    form.CheckBoxHeadline()->setChecked(true);
    form.StoreFormat();
    EXPECT_EQ(work.ValSeperator, esComma);
    EXPECT_EQ(work.DecSeperator, dsPeriod);
    EXPECT_EQ(work.DateForm, edStamp);
    EXPECT_TRUE(work.Header);
}

TEST(ExportFormat, QdasOffersItsOwnSeparatorAndKeepsTheOneOfCsv)
{
    TExportOptions &work = ExportWorkingCopy();
    work = {};
    work.Format = expQDAS;
    // A separator that this format does not offer, so that an unwanted overwrite would show.
    work.ValSeperator = esPipe;
    TFormExpFormat form;
    form.LoadFormat();
    EXPECT_FALSE(form.ComboBoxValSep()->isEnabled());
    ASSERT_EQ(form.ComboBoxValSep()->count(), 1);
    EXPECT_EQ(form.ComboBoxValSep()->currentText(), QStringLiteral("#15"));
    form.show();
    Keep(form, "ExportFormatQdas");
    form.StoreFormat();
    // The disabled box holds a single entry of its own; storing must not take its index as the
    // separator, or the choice made for CSV would be lost.
    EXPECT_EQ(work.ValSeperator, esPipe);
}
