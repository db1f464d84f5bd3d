/*
 * Drives the option dialog, the selection dialog and the two-list frame with synthetic clicks and
 * scroll bar moves, then compares the widgets' state with expected values. The option dialog
 * reaches its options through a callback that returns a link; the fake link holds them and counts
 * the writes, which shows whether OK or Cancel got through. Every test builds its own widgets and
 * shares no state with the others. Widgets are shown before they are clicked or scrolled, because
 * the events depend on their geometry.
 */
#include "serieswindows/Series.DialogPruefung.h"
#include "serieswindows/Series.Frame.h"
#include "serieswindows/Series.OptionForm.h"
#include "ui/controls/Controls.Utils.h"
#include "ui/tests/Screenshot.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {
// The series window's options as the dialog reaches them.
class FakeLink : public IOptionLink
{
public:
    TROptions Options;
    // Counts the writes, so a write of unchanged options is noticed too.
    int Set = 0;
    void SetOptions(TROptions options) override
    {
        Options = options;
        ++Set;
    }
    TROptions GetOptions() const override { return Options; }
};

void Click(QWidget *widget)
{
    // Five pixels from the left edge at half height meets a check box's indicator; the centre of a
    // wide box could lie beyond its label, where a click does not toggle it.
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(5, widget->height() / 2));
}
} // namespace

TEST(SeriesOptionFormTest, ShowsTheWindowsOptionsAndWritesThemBackOnOk)
{
    struct Case
    {
        TROptions In;
        TROptions Out; // after OK without a change
    };
    const Case cases[] = {
        {{}, {}},
        {{roNoRuleError},
         {roNoRuleError, roNoLimitError}}, // a standard conflict allowed takes the limits along
        {{roNoLimitError, roMoveObjDir}, {roNoLimitError, roMoveObjDir}},
        {{roNoConfirm, roNoConfProp}, {roNoConfirm, roNoConfProp}},
        {{roNoChart, roAverage}, {roNoChart, roAverage}},
    };
    for (const Case &c : cases) {
        // A fresh link per case starts the count at 0, and being declared before the form it
        // outlives the callback that captures it by reference.
        FakeLink link;
        link.Options = c.In;
        TFormReiheOpt form(nullptr, [&link] { return &link; });
        form.show();
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Einstellungen"));
        EXPECT_EQ(form.Options(), c.Out);
        // The option is negative and the box positive: {roNoConfirm, roNoConfProp} must show this
        // box unchecked and the CheckBoxConfProp box disabled, yet OK must still write both
        // options back.
        EXPECT_EQ(form.CheckBox(QStringLiteral("CheckBoxSaveConfirm"))->isChecked(),
                  !c.In.contains(roNoConfirm));
        EXPECT_EQ(form.CheckBox(QStringLiteral("CheckBoxConfProp"))->isEnabled(),
                  !c.In.contains(roNoConfirm));
        EXPECT_EQ(form.CheckBox(QStringLiteral("CheckBoxLimit"))->isEnabled(), !c.In.contains(roNoRuleError));
        Click(form.ButtonOk());
        EXPECT_EQ(link.Set, 1);
        EXPECT_EQ(link.Options, c.Out);
    }
}

TEST(SeriesOptionFormTest, ClicksFollowTheDependenciesAndCancelKeepsTheOptions)
{
    FakeLink link;
    link.Options = {roNoConfirm};
    TFormReiheOpt form(nullptr, [&link] { return &link; });
    form.show();
    Keep(form, "SeriesOptions");
    QCheckBox *rule = form.CheckBox(QStringLiteral("CheckBoxRule"));
    QCheckBox *limit = form.CheckBox(QStringLiteral("CheckBoxLimit"));
    QCheckBox *confirm = form.CheckBox(QStringLiteral("CheckBoxSaveConfirm"));
    QCheckBox *confProp = form.CheckBox(QStringLiteral("CheckBoxConfProp"));
    Click(rule);
    EXPECT_TRUE(limit->isChecked());
    EXPECT_FALSE(limit->isEnabled());
    Click(rule);
    EXPECT_TRUE(limit->isEnabled());
    EXPECT_TRUE(limit->isChecked()) << "unchecking the standard leaves the limit as it is";
    EXPECT_FALSE(confProp->isEnabled());
    // The page at index 1 has to be current before the click on confirm, so that it meets a
    // visible box.
    form.findChild<QTabWidget *>()->setCurrentIndex(1);
    Click(confirm);
    EXPECT_TRUE(confProp->isEnabled());
    Click(form.ButtonCancel());
    EXPECT_EQ(link.Set, 0);
    EXPECT_EQ(link.Options, TROptions{roNoConfirm});
}

TEST(SeriesOptionFormTest, WithoutASeriesWindowOkChangesNothing)
{
    TFormReiheOpt form;
    form.show();
    // With no callback given, the form has to fall back to an empty option set.
    EXPECT_EQ(form.Options(), TROptions{});
    Click(form.ButtonOk());
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST(SeriesDialogPruefungTest, ADoubleClickChoosesTheEntry)
{
    TFormDialogPruefung form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Prüfung wählen"));
    EXPECT_EQ(form.LabelListBox()->text(), QStringLiteral("Bitte wählen Sie eine Prüfung aus"));
    form.ListBox()->addItems(
        {QStringLiteral("Tür vorn"), QStringLiteral("Tür hinten"), QStringLiteral("Heck")});
    form.show();
    Keep(form, "SeriesInspect");
    QWidget *viewport = form.ListBox()->viewport();
    // The rectangle is in viewport coordinates, so the clicks go to the viewport and not to the
    // list itself.
    const QRect second = form.ListBox()->visualItemRect(form.ListBox()->item(1));
    QTest::mouseClick(viewport, Qt::LeftButton, {}, second.center());
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, second.center());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.ListBox()->currentItem()->text(), QStringLiteral("Tür hinten"));
}

TEST(SeriesFrameTest, BothListsKeepTheSameTopRow)
{
    QWidget owner;
    owner.resize(600, 200);
    TFrameSeries frame(&owner);
    frame.resize(600, 200);
    // Sixty rows far exceed the 200 pixel height, so both lists have room to scroll.
    QStandardItemModel points(60, 2);
    QStandardItemModel measurements(60, 3);
    frame.ListPunkt()->setModel(&points);
    frame.ListMess()->setModel(&measurements);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    EXPECT_EQ(frame.ListPunkt()->toolTip(), QStringLiteral("Messpunkte"));
    EXPECT_EQ(frame.ListMess()->toolTip(), QStringLiteral("Messungen"));
    EXPECT_EQ(frame.ListMess()->selectionMode(), QAbstractItemView::ExtendedSelection);
    frame.ListMess()->verticalScrollBar()->setValue(12);
    // Lets pending events run before the top rows are compared.
    QTest::qWait(0);
    EXPECT_GT(frame.UtilsMess().TopIndex(), 0);
    EXPECT_EQ(frame.UtilsPunkt().TopIndex(), frame.UtilsMess().TopIndex());
    // Now the other direction: moving the points list has to carry the measurements list along.
    frame.ListPunkt()->verticalScrollBar()->setValue(3);
    QTest::qWait(0);
    EXPECT_EQ(frame.UtilsMess().TopIndex(), frame.UtilsPunkt().TopIndex());
}
