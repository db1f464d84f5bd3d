/*
 * Checks the labelled edits, combo boxes and date pickers as a user sees them: label texts and
 * positions, visibility, keyboard and mouse choice, and formatted values. LabelledTest shows a
 * real window, and the controls are created on it, since visibility and input depend on a shown
 * parent. ComboTest builds on that fixture with a prepared combo box. Many tests change one
 * control step by step, so later expectations rest on the settings made before them.
 */
#include "ui/controls/ExtCtrlsX.h"
#include "ui/controls/Edits.h"
#include "ui/tests/LocaleGuard.h"

#include <QAbstractItemView>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A shown parent for the controls under test.
class LabelledTest : public testing::Test
{
protected:
    void SetUp() override
    {
        form.resize(400, 300);
        form.show();
        // A fatal failure here keeps gtest from running the test body on a window that never
        // appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }

    // Owns the controls created with new on it and deletes them at the end of the test.
    QWidget form;
};

TEST_F(LabelledTest, ALabelWithoutCaptionShowsTheControlsName)
{
    auto *edit = new TLabelEdit(&form);
    TSubLabel *label = edit->EditLabel();
    ASSERT_NE(label, nullptr);
    edit->setObjectName(QStringLiteral("EditWeg"));
    EXPECT_EQ(label->text(), QStringLiteral("EditWeg"));
    edit->setObjectName(QStringLiteral("EditStrecke"));
    EXPECT_EQ(label->text(), QStringLiteral("EditStrecke"));
    label->SetCaption(QStringLiteral("Weg"));
    EXPECT_TRUE(label->IsCaptionStored());
    // The name changes while a caption of its own is set; the label must pick up this latest name,
    // "EditPfad", once the caption is emptied.
    edit->setObjectName(QStringLiteral("EditPfad"));
    EXPECT_EQ(label->text(), QStringLiteral("Weg")) << "an own caption stays";
    label->SetCaption(QString());
    EXPECT_FALSE(label->IsCaptionStored());
    EXPECT_EQ(label->text(), QStringLiteral("EditPfad"));
    EXPECT_EQ(label->buddy(), edit);
}

// The edit lies at (100, 50) and measures 80 by 21, the label 40 by 15. On the left that gives x =
// 100 - 40 - 3 = 57 and, centred, y = 50 + (21 - 15) / 2 = 53. Above and below, the label lines up
// with the edit's left side instead.
TEST_F(LabelledTest, TheLabelSitsBesideTheControlByPositionAndSpacing)
{
    const struct
    {
        TLabelPosition position;
        int spacing;
        QPoint at;
    } cases[] = {{lpLeft, 3, {57, 53}},
                 {lpRight, 3, {100 + 80 + 3, 53}},
                 {lpAbove, 3, {100, 50 - 15 - 3}},
                 {lpBelow, 5, {100, 50 + 21 + 5}},
                 // A label higher than its control: (21 - 30) / 2 truncates toward zero to -4.
                 {lpLeft, 0, {60, 46}}};
    auto *edit = new TLabelEdit(&form);
    for (const auto &c : cases) {
        // Only the last case has this position, so it serves as the mark for the label that is 30
        // high.
        const int height = c.at == QPoint(60, 46) ? 30 : 15;
        edit->setGeometry(100, 50, 80, 21);
        edit->EditLabel()->SetLabelSize(40, height);
        edit->SetLabelPosition(c.position);
        edit->SetLabelSpacing(c.spacing);
        EXPECT_EQ(edit->EditLabel()->pos(), c.at) << c.position;
        EXPECT_EQ(edit->EditLabel()->size(), QSize(40, height)) << "the label keeps its size";
    }
    edit->show();
    edit->move(10, 100);
    // Position, spacing and label height still come from the last case, which gives (-30, 96).
    EXPECT_EQ(edit->EditLabel()->pos(), QPoint(10 - 40 - 0, 100 + (21 - 30) / 2)) << "moves with the edit";
}

// The label is a child of the control's parent, not of the control, so Qt passes neither hiding,
// disabling nor a change of parent on to it. Each of these has to be carried over, and a label
// switched off by SetLabelVisible must stay hidden when the control is shown.
TEST_F(LabelledTest, TheLabelFollowsVisibilityEnabledStateAndParent)
{
    auto *edit = new TLabelEdit(&form);
    TSubLabel *label = edit->EditLabel();
    edit->show();
    EXPECT_TRUE(label->isVisible());
    edit->hide();
    EXPECT_FALSE(label->isVisible());
    edit->SetLabelVisible(false);
    edit->show();
    EXPECT_FALSE(label->isVisible()) << "LabelVisible off keeps it hidden";
    edit->SetLabelVisible(true);
    EXPECT_TRUE(label->isVisible());

    edit->setEnabled(false);
    EXPECT_FALSE(label->isEnabled());
    edit->setEnabled(true);
    EXPECT_TRUE(label->isEnabled());

    // Declared after the fixture's form, it is destroyed first and takes the edit that moved into
    // it along.
    QWidget other(&form);
    other.show();
    edit->setParent(&other);
    edit->show();
    EXPECT_EQ(label->parentWidget(), &other);
    EXPECT_TRUE(label->isVisible());
}

TEST_F(LabelledTest, TheLabelsGoWithTheControl)
{
    auto *edit = new TUnitRealEdit(&form);
    // A QPointer turns null when its object is deleted, which makes the end of both labels visible
    // here.
    QPointer<QLabel> caption = edit->EditLabel();
    QPointer<QLabel> unit = edit->UnitLabel();
    delete edit;
    EXPECT_TRUE(caption.isNull());
    EXPECT_TRUE(unit.isNull());

    auto *combo = new TLabelComboBox(&form);
    delete combo->EditLabel();
    EXPECT_EQ(combo->EditLabel(), nullptr) << "a deleted label leaves no dangling reference";
    // Without a label the setter must do no harm, and the position still has an answer, lpAbove.
    combo->SetLabelVisible(false);
    EXPECT_EQ(combo->LabelPosition(), lpAbove);
}

TEST_F(LabelledTest, UnitLabelShowsTheUnitRightOfTheEdit)
{
    auto *edit = new TUnitRealEdit(&form);
    edit->setGeometry(20, 40, 60, 20);
    TUnitSubLabel *unit = edit->UnitLabel();
    EXPECT_EQ(unit->text(), QStringLiteral("kg"));
    unit->SetPhysUnit(puNewton);
    EXPECT_EQ(unit->text(), QStringLiteral("N"));
    unit->SetShowPrefix(true);
    EXPECT_EQ(unit->text(), QStringLiteral("kN"));
    EXPECT_EQ(edit->UnitPosition(), lpRight);
    EXPECT_EQ(unit->x(), 20 + 60 + 3);
    edit->SetUnitPosition(lpBelow);
    // Below, the unit starts at the edit's left side: x = 20 and y = 40 + 20 + 3 = 63.
    EXPECT_EQ(unit->pos(), QPoint(20, 40 + 20 + 3));

    // With the label gone, the setters have no effect and the getters answer lpRight and 3, not
    // the lpBelow set before.
    delete unit;
    edit->SetUnitPosition(lpAbove);
    edit->SetUnitSpacing(9);
    EXPECT_EQ(edit->UnitPosition(), lpRight) << "without a unit label";
    EXPECT_EQ(edit->UnitSpacing(), 3);
}

TEST_F(LabelledTest, AFreeStandingUnitLabelIsPlacedByItsOwner)
{
    TUnitLabel label(&form);
    label.move(5, 6);
    label.SetPhysUnit(puMeter);
    label.SetPrefix(pfMilli);
    label.SetShowPrefix(true);
    EXPECT_EQ(label.text(), QStringLiteral("mm"));
    // The text has changed three times since the move, yet nothing may shift a label that belongs
    // to no control.
    EXPECT_EQ(label.pos(), QPoint(5, 6));
    EXPECT_EQ(label.FocusControl(), nullptr);
}

// A combo box with four items of which the owner disables the second.
class ComboTest : public LabelledTest
{
protected:
    void SetUp() override
    {
        LabelledTest::SetUp();
        combo->addItems(
            {QStringLiteral("Eins"), QStringLiteral("Zwei"), QStringLiteral("Drei"), QStringLiteral("Vier")});
        // Indexes count from zero, so 1 is "Zwei". The flag is added to the state and leaves the
        // others as they are.
        combo->SetOnItemState([](int index, TOwnerDrawState &state) {
            if (index == 1)
                state |= odDisabled;
        });
        combo->setGeometry(10, 30, 150, 24);
        combo->show();
        combo->setFocus();
    }

    // The base class, and form with it, is constructed before this member, so the parent already
    // exists.
    TLabelComboBox *combo = new TLabelComboBox(&form);
};

// Down from 0 skips 1 and lands on 2, and Up from 2 skips it again. Only the user's keys pass over
// the item, not setCurrentIndex.
TEST_F(ComboTest, TheKeyboardPassesOverADisabledItem)
{
    combo->setCurrentIndex(0);
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(combo->currentIndex(), 2);
    QTest::keyClick(combo, Qt::Key_Up);
    EXPECT_EQ(combo->currentIndex(), 0);
    combo->setCurrentIndex(1);
    EXPECT_EQ(combo->currentIndex(), 1) << "code may still choose it";
}

TEST_F(ComboTest, ClickingADisabledItemInTheListChoosesNothing)
{
    combo->setCurrentIndex(0);
    combo->showPopup();
    QAbstractItemView *list = combo->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    const QRect disabled = list->visualRect(list->model()->index(1, 0));
    const QRect enabled = list->visualRect(list->model()->index(3, 0));

    // The disabled row is drawn in a lighter (grey) text than the others.
    const QImage shown = list->viewport()->grab().toImage();
    // The lowest grey value, from 0 for black to 255 for white, in the first 60 pixels of a row.
    // It comes from the strokes of the text, as the background is lighter.
    const auto darkest = [&](const QRect &row) {
        int least = 255;
        for (int y = row.top(); y <= row.bottom(); ++y)
            for (int x = row.left(); x < row.left() + 60; ++x)
                least = qMin(least, qGray(shown.pixel(x, y)));
        return least;
    };
    // With black text at 0 in the enabled row, the disabled one must have nothing darker than 41.
    EXPECT_GT(darkest(disabled), darkest(enabled) + 40);

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, disabled.center());
    EXPECT_EQ(combo->currentIndex(), 0);
    // The list may or may not have closed after the click that chose nothing; the second click
    // needs it open.
    if (!list->isVisible())
        combo->showPopup();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, enabled.center());
    EXPECT_EQ(combo->currentIndex(), 3);
}

TEST_F(LabelledTest, DateTimePickerShowsItsValueInTheChosenFormat)
{
    // A named object lives to the end of the test, so QLocale() further down still yields the same
    // default locale.
    const LocaleGuard german(QLocale(QLocale::German, QLocale::Germany));
    auto *picker = new TLabelDateTimePicker(&form);
    picker->setLocale(QLocale());
    // A date edit keeps no time of day, so the value is set again after each change of kind.
    const QDateTime when(QDate(2021, 3, 5), QTime(14, 30, 15));
    picker->setDateTime(when);
    EXPECT_EQ(picker->AsString(), QStringLiteral("05.03.21"));
    picker->SetDateFormat(dfLong);
    EXPECT_EQ(picker->AsString(), QStringLiteral("Freitag, 5. März 2021"));
    picker->SetKind(dtkTime);
    picker->setDateTime(when);
    EXPECT_EQ(picker->AsString(), QLocale().toString(when.time(), QLocale::LongFormat));
    // An explicit format wins over the kind: date and time both appear although the kind is still
    // dtkTime.
    picker->SetFormat(QStringLiteral("yyyy-MM-dd hh:mm"));
    picker->setDateTime(when);
    EXPECT_EQ(picker->AsString(), QStringLiteral("2021-03-05 14:30"));
    EXPECT_EQ(picker->text(), picker->AsString()) << "shown as described";
}

} // namespace
