/*
 * Drives the custom controls with mouse and key events and checks their state, their drawing and
 * what a proxy built on them reports. TWatched ties a proxy to a control and counts its change
 * calls, so a test can act on one side and read the other. The controls differ in what counts as a
 * change: switch, radio group and date picker also report values written through the proxy, while
 * static text and picture report only clicks. The last tests place controls on a form to check
 * focus, painting position and look, and wait for the window before they act.
 */
#include "ui/controls/CalendarPicker.h"
#include "ui/controls/ControlList.h"
#include "ui/controls/ImageList.Types.h"
#include "ui/controls/RadioGroup.h"
#include "ui/controls/StaticText.h"
#include "ui/controls/ToggleSwitch.h"
#include "ui/controls/VirtualImage.h"
#include "ui/mvc/MVC.Controls.Vcl.h"
#include "ui/tests/LocaleGuard.h"
#include "ui/tests/Screenshot.h"
#include "uicore/mvc/MVC.Types.h"

#include "foundation/base/Exceptions.h"
#include "testsupport/Caught.h"
#include "testsupport/WaitFor.h"

#include <QCalendarWidget>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

// A proxy built for a control through the class table, with its change handler counting.
struct TWatched
{
    std::unique_ptr<TProxy> Proxy;
    int Changes = 0;

    // The change handler holds this object's address, so it must stay where it was built; the
    // fixtures keep it behind a pointer for that reason. It has to be destroyed before the control
    // it watches.
    explicit TWatched(QObject *control) : Proxy(TLink::BuildProxy(control, TLink::lfNone))
    {
        // Google Test's fatal assertions cannot be used in a constructor; an exception ends the
        // test instead.
        if (!Proxy)
            throw std::logic_error("no proxy for the control");
        Proxy->SetOnChange([this](TProxy *) { ++Changes; });
    }
};

QPixmap Filled(const QColor &color, int size = 32)
{
    QPixmap pixmap(size, size);
    pixmap.fill(color);
    return pixmap;
}

TEST(ToggleSwitch, TurnsOverOnClickAndSpaceAndTellsTheProxy)
{
    TToggleSwitch toggle;
    // At its preferred size the switch has no spare room, so a point 3 pixels from the right edge
    // falls on the caption.
    toggle.resize(toggle.sizeHint());
    TWatched watched(&toggle);

    // The caption beside the track is part of the switch.
    QTest::mouseClick(&toggle, Qt::LeftButton, {}, QPoint(toggle.width() - 3, toggle.height() / 2));
    EXPECT_EQ(toggle.State(), TToggleSwitch::tssOn);
    EXPECT_EQ(watched.Proxy->Value(), QVariant(true));
    QTest::keyClick(&toggle, Qt::Key_Space);
    EXPECT_EQ(toggle.State(), TToggleSwitch::tssOff);
    EXPECT_EQ(watched.Proxy->Value(), QVariant(false));
    EXPECT_EQ(watched.Changes, 2);

    // A disabled switch has to ignore the click, so the state stays off.
    toggle.setEnabled(false);
    QTest::mouseClick(&toggle, Qt::LeftButton);
    EXPECT_EQ(toggle.State(), TToggleSwitch::tssOff);
}

TEST(ToggleSwitch, TakesZeroAndOneAndRefusesOtherStates)
{
    TToggleSwitch toggle;
    TWatched watched(&toggle);
    // Text, boolean and floating point number are all accepted as long as they mean zero or one.
    // Each of the three writes turns the switch over and so counts as a change.
    watched.Proxy->SetValue(QStringLiteral("1"));
    EXPECT_EQ(toggle.State(), TToggleSwitch::tssOn);
    // What the proxy reads it takes back.
    watched.Proxy->SetValue(false);
    EXPECT_EQ(toggle.State(), TToggleSwitch::tssOff);
    watched.Proxy->SetValue(1.0);
    EXPECT_EQ(toggle.State(), TToggleSwitch::tssOn);
    EXPECT_EQ(watched.Changes, 3);
    // A refused value throws and leaves both the state and the change count as they were.
    for (const QVariant &wrong : {QVariant(2), QVariant(-1), QVariant(QStringLiteral("Ein"))}) {
        const EConvertError error = Caught<EConvertError>([&] { watched.Proxy->SetValue(wrong); });
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("Der Wert \"")))
            << error.message().toStdString();
        EXPECT_EQ(toggle.State(), TToggleSwitch::tssOn);
    }
    EXPECT_EQ(watched.Changes, 3);
}

struct RadioGroup : ::testing::Test
{
    // Declared before the proxy's holder, so that the proxy is destroyed first.
    TRadioGroup group;
    std::unique_ptr<TWatched> watched;

    void SetUp() override
    {
        group.setTitle(QStringLiteral("Richtung"));
        watched = std::make_unique<TWatched>(&group);
        // Has to be set before InitType, after which the group holds these three items.
        watched->Proxy->OnSetEditStrings = [](QStringList &items) {
            items = {QStringLiteral("Öffnen"), QStringLiteral("Schließen"), QStringLiteral("Beide")};
        };
        watched->Proxy->InitType();
        group.show();
    }
};

TEST_F(RadioGroup, ChoosesByClickAndWalksWithTheArrowsAroundTheEnds)
{
    ASSERT_EQ(group.Items().size(), 3);
    // -1 stands for no choice. Filling in the items is not reported as a change: the first click
    // below brings the count to 1.
    EXPECT_EQ(watched->Proxy->Value(), QVariant(-1));
    // Aims at the round indicator at the left, since the middle of a wide button can lie beyond
    // its caption, where a click does nothing.
    QTest::mouseClick(group.Button(1), Qt::LeftButton, {}, QPoint(5, group.Button(1)->height() / 2));
    EXPECT_EQ(watched->Proxy->Value(), QVariant(1));
    EXPECT_EQ(watched->Changes, 1);

    struct TStep
    {
        Qt::Key Key;
        int Chosen;
    };
    // Starting from item 1, Down goes to 2, Right wraps to 0, Up wraps back to 2 and Left returns
    // to 1.
    const TStep steps[] = {{Qt::Key_Down, 2}, {Qt::Key_Right, 0}, {Qt::Key_Up, 2}, {Qt::Key_Left, 1}};
    int changes = 1;
    for (const TStep &step : steps) {
        // The key goes to the button chosen at that moment, as it would for a user.
        QTest::keyClick(group.Button(group.ItemIndex()), step.Key);
        EXPECT_EQ(group.ItemIndex(), step.Chosen) << step.Key;
        EXPECT_TRUE(group.Button(step.Chosen)->isChecked());
        // A step unchecks one button and checks another but must be reported once, so the expected
        // count rises by one each time.
        EXPECT_EQ(watched->Changes, ++changes);
    }
    EXPECT_EQ(watched->Proxy->Caption(), QStringLiteral("Richtung"));
}

TEST_F(RadioGroup, WrittenIndexesStayWithinTheItemsAndMinusOneClears)
{
    // Indexes past the end are cut to the last item: 7 becomes 2 with three items.
    watched->Proxy->SetValue(7);
    EXPECT_EQ(group.ItemIndex(), 2);
    watched->Proxy->SetValue(QStringLiteral("0"));
    EXPECT_TRUE(group.Button(0)->isChecked());
    watched->Proxy->SetValue(0);
    EXPECT_EQ(watched->Changes, 2) << "the same item again is no change";
    watched->Proxy->SetValue(-1);
    EXPECT_EQ(group.ItemIndex(), -1);
    EXPECT_FALSE(group.Button(0)->isChecked());
    EXPECT_EQ(watched->Changes, 3);
    // Anything below zero means no choice, and as the group is already cleared, nothing changes.
    watched->Proxy->SetValue(-5);
    EXPECT_EQ(watched->Changes, 3);

    // New items drop the choice.
    watched->Proxy->SetValue(1);
    group.SetItems({QStringLiteral("Ja"), QStringLiteral("Nein")});
    EXPECT_EQ(watched->Proxy->Value(), QVariant(-1));
    // Writing 1 was the fourth change and losing the choice through the new items is the fifth.
    EXPECT_EQ(watched->Changes, 5);
}

TEST_F(RadioGroup, FillsItsColumnsTopToBottom)
{
    // Five items in two columns make three rows: items 0 to 2 stand on the left, 3 and 4 on the
    // right. So 3 shares a row with 0, and 4 with 1.
    group.SetItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                    QStringLiteral("5")});
    group.SetColumns(2);
    // Delivers the pending layout request at once, so the button positions read below are up to
    // date.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const auto at = [&](int i) { return group.Button(i)->geometry().topLeft(); };
    EXPECT_EQ(at(1).x(), at(0).x());
    EXPECT_GT(at(1).y(), at(0).y());
    EXPECT_GT(at(3).x(), at(2).x());
    EXPECT_EQ(at(3).y(), at(0).y());
    EXPECT_EQ(at(4).y(), at(1).y());
}

struct CalendarPicker : ::testing::Test
{
    TCalendarPicker picker;
    std::unique_ptr<TWatched> watched;

    void SetUp() override
    {
        // Set before the proxy exists, so the starting date is not counted as a change.
        picker.SetDate(QDate(2026, 12, 14));
        watched = std::make_unique<TWatched>(&picker);
        picker.show();
    }

    // Replaces the text by key strokes and confirms with Return. An empty text types nothing,
    // which leaves just the deletion to be confirmed.
    void Type(const QString &text)
    {
        picker.Edit()->selectAll();
        QTest::keyClick(picker.Edit(), Qt::Key_Delete);
        QTest::keyClicks(picker.Edit(), text);
        QTest::keyClick(picker.Edit(), Qt::Key_Return);
    }
};

TEST_F(CalendarPicker, TakesTypedDatesAndFallsBackOnTextThatIsNone)
{
    struct TCase
    {
        const char *Typed;
        QDate Date;
        const char *Shown;
    };
    // The cases run in order on the same picker, so a refused text falls back to the date of the
    // case before. After "14.12.2026" the next four are refused: a day that does not exist, a year
    // of three digits, a word and a negative year. An empty text is valid and clears the date.
    const TCase cases[] = {
        {"3.4.26", QDate(2026, 4, 3), "03.04.2026"},
        {"14.12.2026", QDate(2026, 12, 14), "14.12.2026"},
        {"31.02.2026", QDate(2026, 12, 14), "14.12.2026"},
        {"1.1.202", QDate(2026, 12, 14), "14.12.2026"},
        {"morgen", QDate(2026, 12, 14), "14.12.2026"},
        {"1.1.-5", QDate(2026, 12, 14), "14.12.2026"},
        {"", QDate(), ""},
        {"29.2.2028", QDate(2028, 2, 29), "29.02.2028"},
    };
    QDate before = picker.Date();
    int changes = 0;
    for (const TCase &c : cases) {
        Type(QString::fromUtf8(c.Typed));
        EXPECT_EQ(picker.Date(), c.Date) << c.Typed;
        EXPECT_EQ(picker.Edit()->text(), QString::fromUtf8(c.Shown)) << c.Typed;
        // A change is expected only when the date differs from the one before, which happens four
        // times in the table: to 3 April, back to 14 December, to empty and to 29 February.
        changes += c.Date != before ? 1 : 0;
        EXPECT_EQ(watched->Changes, changes) << c.Typed;
        before = c.Date;
    }
}

TEST_F(CalendarPicker, ChoosesInTheCalendarOpenedByKeyOrButton)
{
    QTest::keyClick(picker.Edit(), Qt::Key_F4);
    ASSERT_TRUE(picker.IsDroppedDown());
    EXPECT_EQ(picker.Calendar()->selectedDate(), QDate(2026, 12, 14));
    // QCalendarWidget shows its days in a table view inside it, and that view is what handles the
    // arrow keys.
    auto *days = picker.Calendar()->findChild<QTableView *>();
    ASSERT_NE(days, nullptr);
    // Right moves the selection from the 14th to the 15th and Return takes it over. Both together
    // are one change, so moving about in the calendar is not reported by itself.
    QTest::keyClick(days, Qt::Key_Right);
    QTest::keyClick(days, Qt::Key_Return);
    EXPECT_FALSE(picker.IsDroppedDown());
    EXPECT_EQ(watched->Proxy->Value(), QVariant(QDate(2026, 12, 15)));
    EXPECT_EQ(picker.Edit()->text(), QStringLiteral("15.12.2026"));
    EXPECT_EQ(watched->Changes, 1);

    // Escape leaves the date alone.
    QTest::mouseClick(picker.DropButton(), Qt::LeftButton);
    ASSERT_TRUE(picker.IsDroppedDown());
    // Down would move on by a week; Escape then closes the calendar without taking that date.
    QTest::keyClick(days, Qt::Key_Down);
    QTest::keyClick(days, Qt::Key_Escape);
    EXPECT_FALSE(picker.IsDroppedDown());
    EXPECT_EQ(picker.Date(), QDate(2026, 12, 15));

    QTest::keyClick(picker.Edit(), Qt::Key_Down, Qt::AltModifier);
    EXPECT_TRUE(picker.IsDroppedDown());
    picker.CloseUp();
    // Still 1: opening, cancelling and closing have reported nothing.
    EXPECT_EQ(watched->Changes, 1);
}

TEST_F(CalendarPicker, ProxyWritesDatesAndClearsWithNull)
{
    // The proxy accepts an ISO date as text, while the edit shows it in day, month, year order.
    watched->Proxy->SetValue(QStringLiteral("2027-01-05"));
    EXPECT_EQ(picker.Edit()->text(), QStringLiteral("05.01.2027"));
    watched->Proxy->SetValue(VarNull());
    EXPECT_TRUE(picker.IsEmpty());
    EXPECT_TRUE(VarIsNull(watched->Proxy->Value()));
    EXPECT_EQ(picker.Edit()->text(), QString());
    watched->Proxy->SetValue(QDate(2026, 3, 1));
    Caught<EConvertError>([&] { watched->Proxy->SetValue(QStringLiteral("kein Datum")); });
    EXPECT_EQ(picker.Date(), QDate(2026, 3, 1));
    // The two dates and the null are three changes; the refused text adds none and leaves the last
    // date in place.
    EXPECT_EQ(watched->Changes, 3);
}

TEST(StaticText, ReportsClicksAndIsOnlyShown)
{
    TStaticText text(QStringLiteral("Schließkraft"));
    text.resize(120, 24);
    text.show();
    TWatched watched(&text);
    watched.Proxy->InitType();
    EXPECT_EQ(watched.Proxy->ValueType(), vtStatic);
    EXPECT_EQ(watched.Proxy->Value(), QVariant(QStringLiteral("Schließkraft")));
    watched.Proxy->SetValue(QStringLiteral("Kraft [N]"));
    EXPECT_EQ(text.text(), QStringLiteral("Kraft [N]"));
    EXPECT_EQ(watched.Changes, 0) << "only clicks report";
    QTest::mouseClick(&text, Qt::LeftButton);
    EXPECT_EQ(watched.Changes, 1);
    // Released elsewhere is no click.
    QTest::mousePress(&text, Qt::LeftButton, {}, QPoint(5, 5));
    // The text is 120 pixels wide, so x = 200 lies outside it and the press is not completed to a
    // click. The right button does not count either.
    QTest::mouseRelease(&text, Qt::LeftButton, {}, QPoint(200, 5));
    QTest::mouseClick(&text, Qt::RightButton);
    EXPECT_EQ(watched.Changes, 1);
    // The shown text is the proxy's value, so it is not given out as a caption as well.
    EXPECT_EQ(watched.Proxy->Caption(), QString());
}

TEST(StaticText, DrawsTheBorderItIsGiven)
{
    TStaticText text;
    text.resize(60, 20);
    const QColor background = text.palette().color(QPalette::Window);
    // Samples the left edge at half the height of 20, away from the corners.
    const auto edge = [&] { return text.grab().toImage().pixelColor(0, 10); };
    EXPECT_EQ(edge(), background);
    for (const TStaticText::TBorderStyle style : {TStaticText::sbsSingle, TStaticText::sbsSunken}) {
        text.SetBorderStyle(style);
        EXPECT_NE(edge(), background) << style;
    }
    // Going back to no border must also remove the one drawn before.
    text.SetBorderStyle(TStaticText::sbsNone);
    EXPECT_EQ(edge(), background);
}

struct VirtualImage : ::testing::Test
{
    // Declared before the control that is given its address, so the list outlives it.
    TImageList images;
    TVirtualImage image;

    void SetUp() override
    {
        images.Add(Filled(Qt::red), QStringLiteral("Tür"));
        images.Add(Filled(Qt::blue), QStringLiteral("Klappe"));
        image.resize(40, 40);
    }

    // The picture is 32 pixels wide in a control of 40, so the middle pixel lies well inside it
    // when it is centred.
    QColor Centre() { return image.grab().toImage().pixelColor(20, 20); }
};

TEST_F(VirtualImage, ShowsThePictureChosenByIndexOrName)
{
    TWatched watched(&image);
    // The name is remembered although it cannot be found yet: once the list is set, it resolves to
    // index 1 without regard to upper and lower case.
    watched.Proxy->SetValue(QStringLiteral("klappe"));
    EXPECT_EQ(image.ImageIndex(), -1) << "without a list no name is found";
    image.SetImages(&images);
    EXPECT_EQ(image.ImageIndex(), 1);
    EXPECT_EQ(Centre(), QColor(Qt::blue));

    // A number selects by index, yet the value reads back as the name until the value type is set
    // to vtIndex.
    watched.Proxy->SetValue(0);
    EXPECT_EQ(watched.Proxy->Value(), QVariant(QStringLiteral("Tür")));
    EXPECT_EQ(Centre(), QColor(Qt::red));
    watched.Proxy->SetValueType(vtIndex);
    EXPECT_EQ(watched.Proxy->Value(), QVariant(0));

    const QColor background = image.palette().color(QPalette::Window);
    // An unknown name gives index -1 and an empty control instead of leaving the previous picture.
    watched.Proxy->SetValue(QStringLiteral("Fenster"));
    EXPECT_EQ(watched.Proxy->Value(), QVariant(-1));
    EXPECT_EQ(Centre(), background);
    // The list has two pictures, so 5 is out of range: it has no name and nothing is drawn.
    watched.Proxy->SetValue(5);
    EXPECT_EQ(image.ImageName(), QString());
    EXPECT_EQ(Centre(), background);
    EXPECT_EQ(watched.Changes, 0) << "only clicks report";
    QTest::mouseClick(&image, Qt::LeftButton);
    EXPECT_EQ(watched.Changes, 1);
}

TEST_F(VirtualImage, ShrinksALargePictureToFitButNeverEnlarges)
{
    images.Add(Filled(Qt::green, 200), QStringLiteral("Groß"));
    image.SetImages(&images);
    image.resize(100, 50);
    image.SetImageName(QStringLiteral("Groß"));
    QImage shown = image.grab().toImage();
    const QColor background = image.palette().color(QPalette::Window);
    // The 200 pixel square has to fit a height of 50, so it shrinks to 50 by 50 and covers x from
    // 25 to 74. That puts (50, 2) inside it and (10, 25) in the empty space beside it.
    EXPECT_EQ(shown.pixelColor(50, 2), QColor(Qt::green));
    EXPECT_EQ(shown.pixelColor(10, 25), background) << "kept square, centred";
    image.SetImageIndex(0);
    shown = image.grab().toImage();
    EXPECT_EQ(shown.pixelColor(50, 25), QColor(Qt::red));
    // At its own size of 32 the red picture starts 9 pixels from the top, so y = 5 is still
    // background. Enlarged to the full height, it would cover that point.
    EXPECT_EQ(shown.pixelColor(50, 5), background);
}

// Counts the focus events a control hears.
struct TFocusCount : QObject
{
    int Count = 0;
    explicit TFocusCount(QWidget *control) { control->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Only focus gained is counted. Returning false lets the event go on to the control as
        // usual.
        Count += event->type() == QEvent::FocusIn ? 1 : 0;
        return false;
    }
};

// Whoever watches a control's focus (an edit form switching its entry) sees the parts' focus as the
// control's.
TEST(OwnControls, HearTheFocusTheirPartsTake)
{
    QWidget form;
    auto *layout = new QVBoxLayout(&form);
    auto *before = new QLineEdit;
    auto *group = new TRadioGroup;
    group->SetItems({QStringLiteral("Öffnen"), QStringLiteral("Schließen")});
    group->SetItemIndex(0);
    auto *picker = new TCalendarPicker;
    for (QWidget *control :
         {static_cast<QWidget *>(before), static_cast<QWidget *>(group), static_cast<QWidget *>(picker)})
        layout->addWidget(control);
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // The counters start after the window is active, so focus handed out while it opens is not
    // included.
    TFocusCount groupFocus(group);
    TFocusCount pickerFocus(picker);

    QTest::mouseClick(group->Button(1), Qt::LeftButton, {}, QPoint(5, group->Button(1)->height() / 2));
    ASSERT_TRUE(WaitFor([&] { return group->Button(1)->hasFocus(); }));
    EXPECT_EQ(groupFocus.Count, 1);
    QTest::keyClick(group->Button(1), Qt::Key_Up);
    ASSERT_TRUE(WaitFor([&] { return group->Button(0)->hasFocus(); })) << "the arrow moves the focus along";
    EXPECT_EQ(group->ItemIndex(), 0);

    // Focus given to the picker itself is passed on to its edit, and must be heard once, not once
    // for each of the two.
    picker->setFocus();
    ASSERT_TRUE(WaitFor([&] { return picker->Edit()->hasFocus(); }));
    EXPECT_EQ(pickerFocus.Count, 1);
    // The click and the arrow key each moved the focus to a button, so a move inside the group is
    // heard again.
    EXPECT_EQ(groupFocus.Count, 2);
}

// The items of a control list sit where the list sits in its window, wherever that is: each item's
// marker (a red block at the panel's left) is drawn at the item's own place on the screen.
TEST(ControlList, DrawsItsItemsInPlaceWhereverItSitsInItsWindow)
{
    QWidget form;
    form.resize(320, 220);
    auto *list = new TControlList(&form);
    list->setGeometry(60, 40, 220, 150);
    QWidget *panel = list->ItemPanel();
    auto *marker = new QWidget(panel);
    marker->setAutoFillBackground(true);
    QPalette red = marker->palette();
    red.setColor(QPalette::Window, Qt::red);
    marker->setPalette(red);
    marker->setGeometry(0, 0, 20, 20);
    // The marker fills only the left 20 by 20 pixels of the 200 by 30 panel, which leaves room
    // below and to the right for the counter-checks.
    panel->resize(200, 30);
    list->SetItemCount(4);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Lets outstanding paint events run before the screen is read.
    QCoreApplication::processEvents();

    // Taken from the screen and not with grab(), so it shows what was painted in the window with
    // the list at its real offset.
    const QImage screen = form.screen()->grabWindow(form.winId()).toImage();
    ASSERT_FALSE(screen.isNull());
    // Item rectangles are relative to the list's viewport, so this offset turns them into window
    // positions.
    const QPoint origin = list->viewport()->mapTo(&form, QPoint(0, 0));
    for (int index = 0; index < 4; ++index) {
        // With the marker 20 pixels square, (10, 10) hits it, (10, 25) lies just under it and (30,
        // 10) beside it. Items drawn at a wrong offset would fail at least one of the three.
        const QPoint inside = origin + list->ItemRect(index).topLeft() + QPoint(10, 10);
        const QPoint below = origin + list->ItemRect(index).topLeft() + QPoint(10, 25);
        const QPoint right = origin + list->ItemRect(index).topLeft() + QPoint(30, 10);
        EXPECT_EQ(screen.pixelColor(inside), QColor(Qt::red)) << index;
        EXPECT_NE(screen.pixelColor(below), QColor(Qt::red)) << index;
        EXPECT_NE(screen.pixelColor(right), QColor(Qt::red)) << index;
    }
    EXPECT_NE(screen.pixelColor(origin - QPoint(5, 5)), QColor(Qt::red)) << "nothing outside the list";
    Keep(form, "control_list_in_place");
}

// The five controls as a user sees them on a form.
TEST(OwnControls, LookRightOnAForm)
{
    const LocaleGuard german(QLocale(QLocale::German, QLocale::Germany));
    // Lives outside the form and is declared first, so it outlasts the picture control that is
    // given its address.
    TImageList images;
    QPixmap door(48, 48);
    door.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is added to the list; a pixmap should
        // not be copied while it is being painted on.
        QPainter painter(&door);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(70, 110, 170));
        painter.setPen(QPen(QColor(30, 50, 90), 2));
        painter.drawRoundedRect(QRectF(8, 3, 32, 42), 3, 3);
        painter.setBrush(QColor(230, 200, 80));
        painter.drawEllipse(QPointF(33, 25), 3, 3);
    }
    images.Add(door, QStringLiteral("Tür"));

    QWidget form;
    form.setWindowTitle(QStringLiteral("Prüfung"));
    auto *layout = new QFormLayout(&form);
    auto *active = new TToggleSwitch;
    active->SetState(TToggleSwitch::tssOn);
    auto *passive = new TToggleSwitch;
    // A plain widget holds both switches, so that the on and off states share one form row.
    auto *switches = new QWidget;
    auto *row = new QHBoxLayout(switches);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(active);
    row->addWidget(passive);
    row->addStretch();
    layout->addRow(QStringLiteral("Messung aktiv:"), switches);
    auto *direction = new TRadioGroup;
    direction->setTitle(QStringLiteral("Richtung"));
    direction->SetItems({QStringLiteral("Öffnen"), QStringLiteral("Schließen"), QStringLiteral("Beide"),
                         QStringLiteral("Keine")});
    direction->SetColumns(2);
    direction->SetItemIndex(1);
    layout->addRow(direction);
    auto *date = new TCalendarPicker;
    date->SetDate(QDate(2026, 12, 14));
    layout->addRow(QStringLiteral("Prüfdatum:"), date);
    auto *empty = new TCalendarPicker;
    layout->addRow(QStringLiteral("Nächste Prüfung:"), empty);
    auto *single = new TStaticText(QStringLiteral("Heckklappe links"));
    single->SetBorderStyle(TStaticText::sbsSingle);
    layout->addRow(QStringLiteral("Prüfteil:"), single);
    auto *sunken = new TStaticText(QStringLiteral("Kraft 123,5 N"));
    sunken->SetBorderStyle(TStaticText::sbsSunken);
    layout->addRow(QStringLiteral("Ergebnis:"), sunken);
    auto *picture = new TVirtualImage;
    picture->SetImages(&images);
    picture->SetImageName(QStringLiteral("Tür"));
    layout->addRow(QStringLiteral("Bauteil:"), picture);
    form.resize(360, 330);
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // A keyboard user sees where the space key would act.
    passive->setFocus();
    ASSERT_TRUE(WaitFor([&] { return passive->hasFocus(); }));
    Keep(form, "own_controls");
    date->DropDown();
    // The calendar's parent is the popup around it, so the picture includes the frame.
    Keep(*date->Calendar()->parentWidget(), "calendar_picker_open");
    date->CloseUp();
    // Without a size of its own, the control asks for that of its picture, here 48 by 48.
    EXPECT_EQ(picture->sizeHint(), QSize(48, 48));
    // A picker without a date shows a prompt in place of text, so an empty date is not taken for a
    // missing control.
    EXPECT_EQ(empty->Edit()->placeholderText(), QStringLiteral("Datum wählen"));
}

} // namespace
