/*
 * Drives the debug flag window with real mouse clicks and menu actions and compares three places:
 * the check marks in the list, the flags in force in the process, and the bytes stored in the
 * registry. A click changes the first two at once; the store follows on the save action, or with
 * each click while the saving flag is set. The fixture sets the flags before it creates the window
 * and clears them afterwards, since they are shared by all tests of the process. Two tests go
 * without the fixture: one joins a manager to a bare form, the other opens the window through the
 * form manager.
 */
#include "app/main/Main.Dialogs.h"
#include "app/options/Unit_Options.h"
#include "servicetools/Debugger.Flags.Vcl.h"
#include "servicetools/Debugging.Flags.Form.Vcl.h"
#include "servicetools/Debugging.Flags.Utils.Vcl.h"
#include "servicetools/ServiceTools.h"

#include "foundation/base/DebugFlags.h"
#include "foundation/registry/DebugFlagsStore.h"
#include "foundation/registry/tests/TempHives.h"
#include "servicetools/tests/StoredDebugFlags.h"
#include "testsupport/WaitFor.h"
#include "ui/controls/FormManager.h"
#include "ui/tests/Screenshot.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QStyleOptionViewItem>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

QListWidget *ListOf(QWidget *form)
{
    return form->findChild<QListWidget *>(QStringLiteral("CheckListBox"));
}

// A flag's numeric value is its row, which holds as long as the list has one row for each declared
// flag, group titles included.
QListWidgetItem *ItemOf(QWidget *form, TDebugFlag flag)
{
    return ListOf(form)->item(int(flag));
}

bool IsChecked(QWidget *form, TDebugFlag flag)
{
    return ItemOf(form, flag)->checkState() == Qt::Checked;
}

// Looks at the item's own flag, not at the widget: a dependent flag is greyed by itself while the
// list stays enabled.
bool IsEnabled(QWidget *form, TDebugFlag flag)
{
    return ItemOf(form, flag)->flags().testFlag(Qt::ItemIsEnabled);
}

// Clicks the check box of the flag's item with the mouse, as a user does.
void ClickCheck(QWidget *form, TDebugFlag flag)
{
    QListWidget *list = ListOf(form);
    QListWidgetItem *item = list->item(int(flag));
    // Must come before the rectangle is read, because an item outside the visible part would give
    // a point the viewport cannot be clicked at.
    list->scrollToItem(item);
    QStyleOptionViewItem option;
    option.initFrom(list->viewport());
    option.rect = list->visualItemRect(item);
    // The style reserves room for a check box only when told that there is one. The option says so
    // for group titles as well, so a click on a title lands where its box would be.
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.text = item->text();
    // The position comes from the style in use, so the click does not depend on fixed pixel
    // offsets.
    const QRect box = list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box.center());
}

// The flag window as the program opens it, over hives of its own and a given set of flags in force.
class DebugFlagFormTest : public testing::Test
{
protected:
    // Stands before the form, so the temporary hives outlast the window that reads and writes
    // them.
    TempHives hives;
    std::unique_ptr<QWidget> form;

    void Open(const TDebugFlags &flags)
    {
        // Precedes the creation of the window, which shows the flags it finds in force.
        SetDebugFlags(flags);
        form.reset(TDebugFlagFactory::CreateFlagForm(QStringLiteral("Flags")));
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    void TearDown() override
    {
        // The window goes first, so it no longer exists when the shared flags are cleared for the
        // next test.
        form.reset();
        SetDebugFlags({});
    }
    void TriggerMenu(const char *action)
    {
        // Runs the action directly; the popup menu need not be open.
        form->findChild<QAction *>(QString::fromLatin1(action))->trigger();
    }
};

} // namespace

TEST_F(DebugFlagFormTest, ListsEveryFlagWithItsTextGroupTitlesAndIndentedSubFlags)
{
    Open({debugVollständig});
    Keep(*form, "DebugFlags");
    QListWidget *list = ListOf(form.get());
    // Stops the test on a mismatch, because the rows below are looked up by flag value.
    ASSERT_EQ(list->count(), TEnumInfo<TDebugFlag>::DeclaredCount);
    const struct
    {
        TDebugFlag flag;
        const char *text;
        bool title;
    } cases[] = {
        {debugGroupOptionen, "Optionen", true},
        {debugGroupDateiLaden, "Datei Laden", true},
        {debugGültigBereichFürAufzüge, "Gültig Bereich Für Aufzüge", false},
        {debugMenüTagsAnzeigen, "Menü Tags Anzeigen", false},
        {debugTestdatenKonstante_OTR2, "Testdaten Konstante (nur OTR2)", false},
        {debugLogBLEdetails_OT3, "Log BLE Details (nur OT3)", false},
        {debugHäufigGestörteVerbindung, "    Häufig Gestörte Verbindung", false},
        {debugKeineEchtzeitSimulation, "    Keine Echtzeit Simulation", false},
    };
    for (const auto &c : cases) {
        const QListWidgetItem *item = ItemOf(form.get(), c.flag);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(item->text(), QString::fromUtf8(c.text));
        // A title carries no check state, so the list draws no check box for it.
        EXPECT_EQ(item->data(Qt::CheckStateRole).isValid(), !c.title);
        EXPECT_EQ(item->flags().testFlag(Qt::ItemIsUserCheckable), !c.title);
    }
    EXPECT_TRUE(IsChecked(form.get(), debugVollständig));
    EXPECT_FALSE(IsChecked(form.get(), debugKomprimierung));
}

TEST_F(DebugFlagFormTest, ClickingAFlagSwitchesItInForceAtOnce)
{
    Open({});
    ClickCheck(form.get(), debugKomprimierung);
    EXPECT_TRUE(IsChecked(form.get(), debugKomprimierung));
    EXPECT_EQ(DebugFlags(), TDebugFlags{debugKomprimierung});
    // The second click must find the item still in step with the flags, or it would set the flag
    // again.
    ClickCheck(form.get(), debugKomprimierung);
    EXPECT_TRUE(DebugFlags().IsEmpty());
    // Clicking a group title switches nothing.
    ClickCheck(form.get(), debugGroupProtokoll);
    EXPECT_TRUE(DebugFlags().IsEmpty());
}

TEST_F(DebugFlagFormTest, TheTestDataFlagsWorkAsARadioGroup)
{
    Open({debugTestdatenRampe, debugVollständig});
    // One click changes two items: the partner loses its check mark in the list as well as its
    // place in the set, while a flag outside the group stays.
    ClickCheck(form.get(), debugTestdatenKonstante_OTR2);
    EXPECT_TRUE(IsChecked(form.get(), debugTestdatenKonstante_OTR2));
    EXPECT_FALSE(IsChecked(form.get(), debugTestdatenRampe));
    EXPECT_EQ(DebugFlags(), (TDebugFlags{debugTestdatenKonstante_OTR2, debugVollständig}));

    ClickCheck(form.get(), debugTestdatenRampe);
    EXPECT_TRUE(IsChecked(form.get(), debugTestdatenRampe));
    EXPECT_FALSE(IsChecked(form.get(), debugTestdatenKonstante_OTR2));

    // The flag is already checked, so this click unchecks it. The group may be empty; its partner
    // does not step in.
    ClickCheck(form.get(), debugTestdatenRampe);
    EXPECT_FALSE(IsChecked(form.get(), debugTestdatenRampe));
    EXPECT_FALSE(IsChecked(form.get(), debugTestdatenKonstante_OTR2));
    EXPECT_EQ(DebugFlags(), TDebugFlags{debugVollständig});
}

TEST_F(DebugFlagFormTest, DependentFlagsAreEnabledByTheirMasters)
{
    Open({});
    for (const TDebugFlag sub : {debugHäufigGestörteVerbindung, debugMassivGestörteVerbindung})
        EXPECT_FALSE(IsEnabled(form.get(), sub));
    EXPECT_FALSE(IsEnabled(form.get(), debugKeineEchtzeitSimulation));
    // A click on a disabled flag does nothing.
    ClickCheck(form.get(), debugMassivGestörteVerbindung);
    EXPECT_TRUE(DebugFlags().IsEmpty());

    // One master enables both of its dependents at once, without the window being opened again;
    // the third dependent has another master and stays disabled.
    ClickCheck(form.get(), debugGestörteVerbindungSenden);
    Keep(*form, "DebugFlagsDependent");
    for (const TDebugFlag sub : {debugHäufigGestörteVerbindung, debugMassivGestörteVerbindung})
        EXPECT_TRUE(IsEnabled(form.get(), sub));
    EXPECT_FALSE(IsEnabled(form.get(), debugKeineEchtzeitSimulation));
    // The same click that had no effect above now counts.
    ClickCheck(form.get(), debugMassivGestörteVerbindung);
    EXPECT_EQ(DebugFlags(), (TDebugFlags{debugGestörteVerbindungSenden, debugMassivGestörteVerbindung}));

    ClickCheck(form.get(), debugSensorSimulation);
    EXPECT_TRUE(IsEnabled(form.get(), debugKeineEchtzeitSimulation));
    // Receiving was never set, so sending was the last master, and the dependent flag is disabled
    // again although it had been switched on.
    ClickCheck(form.get(), debugGestörteVerbindungSenden);
    EXPECT_FALSE(IsEnabled(form.get(), debugMassivGestörteVerbindung));
}

TEST_F(DebugFlagFormTest, ResetClearsTheFlagsButOnlySaveStoresThem)
{
    const TDebugFlags stored{debugKomprimierung, debugGestörteVerbindungEmpfang};
    SetDebugFlags(stored);
    // Gives the store a known content, so that a reset that wrote to it would show.
    SaveDebugFlags();
    Open(stored);
    TriggerMenu("ActionReset");
    EXPECT_TRUE(DebugFlags().IsEmpty());
    EXPECT_FALSE(IsChecked(form.get(), debugKomprimierung));
    // Receiving was the master in force; the reset must refresh the enabled state too, not just
    // the check marks.
    EXPECT_FALSE(IsEnabled(form.get(), debugHäufigGestörteVerbindung));
    EXPECT_EQ(StoredFlags(), BytesOf(stored));
    TriggerMenu("ActionSave");
    EXPECT_EQ(StoredFlags(), BytesOf({}));
}

TEST_F(DebugFlagFormTest, WhileTheSavingFlagIsSetEveryClickIsStored)
{
    Open({debugDebugFlagsSpeichern});
    // Opening the window stores nothing, even with the saving flag set; it takes a change.
    EXPECT_TRUE(StoredFlags().isEmpty());
    ClickCheck(form.get(), debugTickerFehler);
    EXPECT_EQ(StoredFlags(), BytesOf({debugDebugFlagsSpeichern, debugTickerFehler}));
}

TEST_F(DebugFlagFormTest, TheListMenuOffersResetAndSave)
{
    Open({});
    QListWidget *list = ListOf(form.get());
    const QPoint at = list->visualItemRect(list->item(3)).center();
    // The event carries the point twice, in the viewport's coordinates and in the screen's.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &event);
    auto *menu = form->findChild<QMenu *>(QStringLiteral("PopupActionBar"));
    // The menu is awaited, as it need not be visible when sendEvent returns.
    ASSERT_TRUE(WaitFor([menu] { return menu->isVisible(); }));
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts << action->text();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Alle Flags abschalten"),
                                  QStringLiteral("Als Standard speichern")}));
    // Closed by hand, so no popup is left open when the fixture deletes the window.
    menu->close();
}

TEST(DebugFlagManager, WithoutAnAgentFlagsArePlainAndNamedByTheFilter)
{
    TFormDebugFlags form;
    // A handler with a set of its own, unlike TDebugFlagHandler, so this window does not touch the
    // flags in force.
    auto handler = std::make_unique<TDebugFlagHandlerOf<TDebugFlag, TDebugFlags>>();
    handler->SetFlags({debugTestdatenRampe});
    // The handler moves into the manager on the next line; this pointer is the way left to read
    // its flags.
    auto *kept = handler.get();
    // The null agent switches off the rules between flags: no indentation, no dependents, no radio
    // group. The texts come from the filter alone.
    new TDebugFlagManager<TDebugFlag, TDebugFlags, TDebugFlagFilter>(std::move(handler), &form, nullptr);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(ItemOf(&form, debugHäufigGestörteVerbindung)->text(),
              QStringLiteral("Häufig Gestörte Verbindung"));
    EXPECT_TRUE(IsEnabled(&form, debugHäufigGestörteVerbindung));
    // No radio group either: both test-data flags stay.
    ClickCheck(&form, debugTestdatenKonstante_OTR2);
    EXPECT_EQ(kept->GetFlags(), (TDebugFlags{debugTestdatenRampe, debugTestdatenKonstante_OTR2}));
    EXPECT_TRUE(DebugFlags().IsEmpty());
}

TEST(ServiceForms, TheFlagWindowOpensByItsNameAndIsFreedWhenClosed)
{
    TempHives hives;
    const TOptions options;
    QWidget mainWindow;
    TFormManager *manager = TFormManager::Create(
        QStringLiteral("Main"), &mainWindow, QStringLiteral("Software\\Quarnetix\\Morvellant\\Windows\\"));
    // Both registrations come before ShowForm, which finds the window by its name.
    TDialogs::RegisterDialogs(*manager);
    RegisterServiceForms(*manager, options);
    manager->ShowForm(QStringLiteral("Flags"), QString());
    // Turns null by itself when the window is deleted, which is how the end of the test sees that
    // it was freed.
    QPointer<QWidget> form = manager->FormLook(QStringLiteral("Flags")).Form();
    ASSERT_TRUE(form);
    EXPECT_NE(qobject_cast<TFormDebugFlags *>(form.data()), nullptr);
    EXPECT_EQ(form->objectName(), QStringLiteral("Flags"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Debug Flags"));
    EXPECT_TRUE(form->isVisible());
    form->close();
    // The deletion comes after close returns, once events are processed, so it has to be awaited.
    EXPECT_TRUE(WaitFor([&form] { return form.isNull(); }));
    TFormManager::Free();
}
