// The watch window and its value editor against an older box played by the fake box over a
// pseudo-terminal, driven through their widgets.
#include "app/main/Main.Dialogs.h"
#include "foundation/registry/Registry.h"
#include "servicetools/Debugger.Form.Edit.h"
#include "servicetools/Debugger.Form.Watch.h"
#include "servicetools/Debugger.Model.h"
#include "servicetools/Debugger.Watch.h"
#include "servicetools/ServiceTools.h"
#include "servicetools/tests/DebugRig.h"
#include "testsupport/WaitFor.h"
#include "ui/controls/FormManager.h"
#include "ui/controls/HexDump.Form.Vcl.h"
#include "ui/controls/HexDump.h"
#include "ui/tests/Screenshot.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {
// Runs work with the value editor once it is shown modally; the editor is then cancelled unless work
// closed it.
void OnEditor(std::function<void(TFormDebugEdit &editor)> work)
{
    // The editor is modal, so the call that opens it returns only after it is closed. The timer
    // goes on ticking meanwhile, which is why OnEditor must be called before the editor is opened.
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, work = std::move(work)] {
        auto *editor = qobject_cast<TFormDebugEdit *>(QApplication::activeModalWidget());
        // Until the editor is the active modal window a tick does nothing, and the next one
        // follows 20 ms later.
        if (!editor || !editor->isVisible())
            return;
        // Stopped before work runs, because work may process events and a further tick would start
        // it again. The deletion is deferred since this code runs inside the timer's own signal.
        timer->stop();
        timer->deleteLater();
        // work may close the editor and so have it destroyed; the guard is then null. An editor
        // left open would keep the call that opened it from returning.
        const QPointer<TFormDebugEdit> guard(editor);
        work(*editor);
        if (guard && guard->isVisible())
            guard->reject();
    });
    timer->start();
}

// Types through key events, so the field reports the edits as it does for a user; setText would
// not emit textEdited. An empty text just clears the field.
void TypeInto(QLineEdit &edit, const QString &text)
{
    edit.selectAll();
    QTest::keyClick(&edit, Qt::Key_Delete);
    QTest::keyClicks(&edit, text);
}

// Gives each test a form manager with the service forms registered and a rig that plays the box.
// Open creates the window; the helpers after it drive its widgets and need it to be open.
class WatchWindow : public testing::Test
{
protected:
    WatchWindow()
    {
        // The paths are stored before the forms are registered and before a window exists. The
        // firmware folder is a fresh temporary one with nothing in it.
        TRegistry reg;
        reg.SetRootKey(HKEY_CURRENT_USER);
        EXPECT_TRUE(reg.OpenKey(QStringLiteral("Software\\Quarnetix\\Morvellant\\Debug"), true));
        reg.WriteString(QStringLiteral("Firmware"), firmware.path());
        reg.WriteString(QStringLiteral("Symbols"), QStringLiteral(MORV_TEST_DATA "/Target.sym"));
        reg.WriteString(QStringLiteral("Types"), QStringLiteral(MORV_TEST_DATA "/Watches.xml"));
        manager = TFormManager::Create(QStringLiteral("Main"), &mainWindow,
                                       QStringLiteral("Software\\Quarnetix\\Morvellant\\Windows\\"));
        TDialogs::RegisterDialogs(*manager);
        RegisterServiceForms(*manager, rig.rig.options);
    }
    ~WatchWindow() override
    {
        // form does not own the window, so it is deleted here, before the manager is freed and
        // before the symbols and the rig it works with are destroyed. When Open was not called, or
        // the window has already gone, form is null and the delete does nothing.
        delete form.data();
        TFormManager::Free();
    }

    // The window, shown and online with its box.
    void Open()
    {
        // The window gets the fixture's own table, so a test can ask symbols what was loaded.
        form = TFormSensor::New<TFormWatch>(nullptr, symbols);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.data()));
        // ChooseDevice finds its captions in the device list, so being online is not enough: the
        // list must be filled too.
        ASSERT_TRUE(WaitFor([&] { return form->Model().Online() && form->DeviceCombo().count() > 0; }));
    }
    void ChooseDevice(const char *caption)
    {
        // findText gives -1 for a caption that is not listed.
        const int index = form->DeviceCombo().findText(QString::fromLatin1(caption));
        ASSERT_GE(index, 0) << caption;
        form->DeviceCombo().setCurrentIndex(index);
    }
    void TypeAddress(const QString &text)
    {
        // The focus matters beyond the typing: the field turns an address into a symbol name when
        // it is left, and it can only be left after it has had the focus.
        form->AddrCombo().setFocus();
        TypeInto(*form->AddrCombo().lineEdit(), text);
    }
    void Click(const char *button)
    {
        // The button is found by its object name, and a wrong name gives null.
        auto *tool = form->findChild<QToolButton *>(QString::fromLatin1(button));
        ASSERT_TRUE(tool) << button;
        QTest::mouseClick(tool, Qt::LeftButton);
    }
    // Adds the watch of the symbol in the device through the entry controls.
    void Add(const char *device, const QString &name)
    {
        ChooseDevice(device);
        TypeAddress(name);
        Click("WatchAdd");
    }
    // index must be an existing row, as topLevelItem gives null outside the list. Column 0 shows
    // the symbol, column 1 the offset and column 2 the value.
    QTreeWidgetItem &Row(int index) const { return *form->List().topLevelItem(index); }
    QString Value(int index) const { return Row(index).text(2); }
    void ClickRow(int index)
    {
        // visualItemRect is in viewport coordinates, so the click goes to the viewport and not to
        // the list itself.
        const QRect place = form->List().visualItemRect(&Row(index));
        QTest::mouseClick(form->List().viewport(), Qt::LeftButton, {}, place.center());
    }
    QAction &Action(const char *name) const { return form->Action(QString::fromLatin1(name)); }

    // Members are destroyed from the bottom up, so the rig outlives the symbols and the main
    // window.
    DebugRig rig;
    QTemporaryDir firmware;
    TSymbols symbols;
    QWidget mainWindow;
    TFormManager *manager = nullptr;
    QPointer<TFormWatch> form;
};
} // namespace

TEST_F(WatchWindow, ThreeWatchesFollowTheBoxAndOneIsChangedThroughTheEditor)
{
    Open();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Überwachung"));
    EXPECT_EQ(symbols.Build(), 71u) << "the table follows the box's build";
    QStringList devices;
    for (int i = 0; i < form->DeviceCombo().count(); ++i)
        devices << form->DeviceCombo().itemText(i);
    EXPECT_EQ(devices, QStringList({"MCU-All", "MCU-RAM", "MCU-ROM", "SRAM", "EEPROM", "Sensor",
                                    "OTR2 Config", "Ports"}))
        << "the older box has no configuration of the newer model";
    EXPECT_EQ(form->DeviceCombo().currentText(), QStringLiteral("MCU-RAM"));

    // fromHex skips the spaces. Takt at 0x40 reads 0x1234 = 4660, Zyklen at 0x44 reads 0x00010002
    // = 65538, and Pegel at 0x48 reads 0x0190 = 400, which is shown in sixteenths as 25 N.
    rig.ram.Poke(dvRAM, 0x40, QByteArray::fromHex("1234 0000 00010002 0190"));
    for (const char *name : {"Takt", "Zyklen", "Pegel"})
        Add("SRAM", QString::fromLatin1(name));
    ASSERT_EQ(form->List().topLevelItemCount(), 3);
    EXPECT_EQ(Row(1).text(0), QStringLiteral("Zyklen"));
    EXPECT_EQ(Row(1).text(1), QStringLiteral("0"));
    // Each watch has a read of its own, so the answers may come in any order.
    EXPECT_TRUE(WaitFor([&] {
        return Value(0) == QStringLiteral("4660") && Value(1) == QStringLiteral("65538") &&
               Value(2) == QStringLiteral("25 N");
    })) << "each watch is read when added: "
        << Value(0).toStdString() << ", " << Value(1).toStdString() << ", " << Value(2).toStdString();

    // The box goes on counting while the window refreshes on its own.
    form->IntervalEdit().setValue(50);
    QTest::mouseClick(&form->ActiveCheck(), Qt::LeftButton);
    EXPECT_TRUE(Action("ActionWatchEn").isChecked());
    // 0xfff0 is -16 as a signed 16-bit value, so Pegel shows -1 N.
    rig.ram.Poke(dvRAM, 0x40, QByteArray::fromHex("1235 0000 00010003 fff0"));
    ASSERT_TRUE(WaitFor([&] {
        return Value(0) == QStringLiteral("4661") && Value(1) == QStringLiteral("65539") &&
               Value(2) == QStringLiteral("-1 N");
    }));
    // A second change proves that the refresh repeats and did not just run once.
    rig.ram.Poke(dvRAM, 0x40, QByteArray::fromHex("1236"));
    ASSERT_TRUE(WaitFor([&] { return Value(0) == QStringLiteral("4662"); }));
    // With the cyclic refresh off, the changes checked further down come from the editor's write
    // and from WatchNow.
    QTest::mouseClick(&form->ActiveCheck(), Qt::LeftButton);
    Keep(*form, "Watch");

    // A double click on the counter opens the editor with its place and value.
    ClickRow(1);
    EXPECT_EQ(form->AddrCombo().currentText(), QStringLiteral("Zyklen"));
    EXPECT_EQ(form->ResultEdit().text(), QStringLiteral("0x00000044"));
    EXPECT_EQ(form->LenEdit().value(), 4);
    QStringList shown;
    // Set up before the double click, which does not return while the editor is open. The fields
    // are noted before the new value is typed.
    OnEditor([&](TFormDebugEdit &editor) {
        Keep(editor, "DbgEdit");
        for (const char *field : {"Symbol", "Offset", "Laenge", "Adresse", "NWert", "HWert"})
            shown << editor.Field(field);
        TypeInto(editor.HexEdit(), QStringLiteral("CAFE0001"));
        QTest::mouseClick(editor.ButtonOk(), Qt::LeftButton);
    });
    const QRect place = form->List().visualItemRect(&Row(1));
    QTest::mouseDClick(form->List().viewport(), Qt::LeftButton, {}, place.center());
    // The editor is closed again by now, so shown is filled. 65539 and 00010003 are the same value
    // in decimal and hexadecimal.
    EXPECT_EQ(shown, QStringList({"Zyklen", "0", "4", "0x00000044", "65539", "00010003"}));
    // The write is checked in the box's RAM: four bytes from 0x44, high byte first.
    ASSERT_TRUE(WaitFor([&] { return rig.ram.Peek(dvRAM, 0x44, 4) == QByteArray::fromHex("cafe0001"); }));
    EXPECT_EQ(rig.ram.Peek(dvRAM, 0x40, 2), QByteArray::fromHex("1236")) << "the neighbours stay";
    EXPECT_EQ(rig.ram.Peek(dvRAM, 0x48, 2), QByteArray::fromHex("fff0"));
    // The value is shown unsigned: 0xCAFE0001 gives 3405643777 and not a negative number.
    EXPECT_TRUE(WaitFor([&] { return Value(1) == QString::number(0xCAFE0001u); }))
        << "the row shows what was written";

    // Read back from the box.
    rig.ram.Poke(dvRAM, 0x44, QByteArray::fromHex("00000005"));
    Click("WatchNow");
    ASSERT_TRUE(WaitFor([&] { return Value(1) == QStringLiteral("5"); }));
    EXPECT_TRUE(rig.form.Errors.isEmpty());
}

TEST_F(WatchWindow, TheEntryControlsFollowWhatIsTyped)
{
    Open();
    ChooseDevice("SRAM");
    TypeAddress(QStringLiteral("Zyklen"));
    EXPECT_EQ(form->LenEdit().value(), 4) << "the symbol's size";
    EXPECT_EQ(form->ResultEdit().text(), QStringLiteral("0x00000044"));
    EXPECT_TRUE(Action("ActionWatchAdd").isEnabled());
    form->OffsetEdit().setFocus();
    // Three steps up move the address from 0x44 to 0x47.
    QTest::keyClick(&form->OffsetEdit(), Qt::Key_Up);
    QTest::keyClick(&form->OffsetEdit(), Qt::Key_Up);
    QTest::keyClick(&form->OffsetEdit(), Qt::Key_Up);
    EXPECT_EQ(form->OffsetEdit().value(), 3);
    EXPECT_EQ(form->ResultEdit().text(), QStringLiteral("0x00000047")) << "the address moves by the offset";
    EXPECT_EQ(form->LenEdit().value(), 4) << "the length stays";

    // A typed address of a symbol becomes its name when the field is left.
    TypeAddress(QStringLiteral("48"));
    EXPECT_EQ(form->LenEdit().value(), 2);
    EXPECT_EQ(form->OffsetEdit().value(), 0);
    // Moving the focus away is what makes the field replace the address with the name.
    form->OffsetEdit().setFocus();
    EXPECT_EQ(form->AddrCombo().currentText(), QStringLiteral("Pegel"));
    TypeAddress(QStringLiteral("abc"));
    form->OffsetEdit().setFocus();
    // With no symbol there the address is shown in upper case, padded to four digits, and the
    // length falls back to 1.
    EXPECT_EQ(form->AddrCombo().currentText(), QStringLiteral("0ABC")) << "an address of no symbol";
    EXPECT_EQ(form->LenEdit().value(), 1);
    TypeAddress(QString());
    EXPECT_FALSE(Action("ActionWatchAdd").isEnabled());

    // Parameters are named by number and index; their symbols keep their size.
    ChooseDevice("OTR2 Config");
    // A parameter is addressed as number:index, so there is no byte offset to enter; Messkonfig
    // comes out as 14:0.
    EXPECT_FALSE(form->OffsetEdit().isEnabled());
    EXPECT_EQ(form->AddrCombo().toolTip(),
              QStringLiteral("Symbolname oder Parameter-Nummer mit Index (Dez)"));
    EXPECT_EQ(form->AddrCombo().count(), 1) << "the device's symbols to choose from";
    TypeAddress(QStringLiteral("Messkonfig"));
    EXPECT_EQ(form->ResultEdit().text(), QStringLiteral("14:0"));

    // The same watch twice: its row is selected instead.
    Add("SRAM", QStringLiteral("Takt"));
    Add("SRAM", QStringLiteral("Pegel"));
    // Names match regardless of case, so TAKT finds the watch already in row 0.
    Add("SRAM", QStringLiteral("TAKT"));
    EXPECT_EQ(form->List().topLevelItemCount(), 2);
    EXPECT_EQ(form->List().currentItem(), &Row(0));
    EXPECT_EQ(form->AddrCombo().currentText(), QStringLiteral("Takt")) << "the watch's own name";

    // The step from middle to slow is pinned between 124 and 125 ms. The step from fast to middle
    // is only held to lie above 40 and at or below 100.
    for (const auto &[milliseconds, rate] :
         {std::pair{40, uiFast}, {100, uiMidd}, {124, uiMidd}, {125, uiSlow}}) {
        form->IntervalEdit().setValue(milliseconds);
        EXPECT_EQ(form->Model().GetUpdInterval(), rate) << milliseconds;
    }
}

TEST_F(WatchWindow, APointerIsFollowedToThePlaceItPointsAt)
{
    Open();
    Add("SRAM", QStringLiteral("Takt"));
    Add("SRAM", QStringLiteral("Zyklen"));
    // Both first reads must be in before the RAM is changed, so that none of their answers is
    // taken for a later one.
    ASSERT_TRUE(WaitFor([&] { return !Value(0).isEmpty() && !Value(1).isEmpty(); }));

    struct Case
    {
        int row;
        const char *pointer;
        const char *device, *address;
        int offset;
        // 0: the symbol's size.
        int length;
        const char *result;
    };
    // Takt in row 0 holds two bytes and points into the MCU's memory; Zyklen in row 1 holds four
    // and points into the SRAM. 0xf784 becomes Foo with offset 4, so Foo starts at 0xf780, and
    // likewise main starts at 0x0100. A pointer that hits no symbol keeps its hexadecimal address
    // as the name. Except at the start of a data symbol the length is 2.
    const Case cases[] = {
        {0, "f784", "MCU-RAM", "Foo", 4, 2, "0xf784"},        // 4 bytes into a data symbol
        {0, "f790", "MCU-RAM", "Counter", 0, 0, "0xf790"},    // the start of a data symbol: its size
        {0, "0104", "MCU-ROM", "main", 4, 2, "0x0104"},       // into a code symbol
        {0, "f7ff", "MCU-RAM", "F7FF", 0, 2, "0xf7ff"},       // past every symbol
        {1, "00012345", "SRAM", "12345", 0, 2, "0x00012345"}, // a RAM address
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pointer);
        const QByteArray pointer = QByteArray::fromHex(c.pointer);
        rig.ram.Poke(dvRAM, c.row == 0 ? 0x40 : 0x44, pointer);
        Click("WatchNow");
        // Both watches must be idle, not just the one under test, so that no answer of this round
        // is still outstanding when the next case changes the RAM.
        ASSERT_TRUE(WaitFor([&] {
            return form->Watches().Item(c.row).Data() == pointer && !form->Watches().Item(0).Busy() &&
                   !form->Watches().Item(1).Busy();
        }));
        // The link is taken from the bytes the watch holds, so the row is clicked only after the
        // pointer has been read.
        ClickRow(c.row);
        ASSERT_TRUE(Action("ActionWatchLink").isEnabled());
        Action("ActionWatchLink").trigger();
        EXPECT_EQ(form->DeviceCombo().currentText(), QString::fromLatin1(c.device));
        EXPECT_EQ(form->AddrCombo().currentText(), QString::fromLatin1(c.address));
        EXPECT_EQ(form->OffsetEdit().value(), c.offset);
        TSymbolPtr symbol;
        // A length of 0 stands for the data symbol's own size. FindByName runs only in that case,
        // since || stops at the first true operand; if it finds no symbol, 0 stays the expected
        // length.
        const int length =
            c.length > 0 || !symbols.FindByName(QString::fromLatin1(c.address), devData, symbol)
                ? c.length
                : int(symbol->Size());
        EXPECT_EQ(form->LenEdit().value(), length);
        EXPECT_EQ(form->ResultEdit().text(), QString::fromLatin1(c.result));
        EXPECT_TRUE(Action("ActionWatchAdd").isEnabled());
    }
    // From here on the place pointed at is added as a watch of its own, again 4 bytes into Foo.
    rig.ram.Poke(dvRAM, 0x40, QByteArray::fromHex("f784"));
    Click("WatchNow");
    ASSERT_TRUE(WaitFor([&] { return form->Watches().Item(0).Number() == 0xf784u; }));
    // Filled before the watch is added, because adding it starts the read.
    rig.ram.Poke(dvMCU, 0xF784, QByteArray::fromHex("beef"));
    ClickRow(0);
    Action("ActionWatchLink").trigger();
    Click("WatchAdd");
    ASSERT_EQ(form->List().topLevelItemCount(), 3);
    EXPECT_EQ(Row(2).text(0), QStringLiteral("Foo"));
    EXPECT_EQ(Row(2).text(1), QStringLiteral("4"));
    ASSERT_TRUE(WaitFor([&] { return !Value(2).isEmpty(); }));
    EXPECT_EQ(form->Watches().Item(2).Data(), QByteArray::fromHex("beef")) << "two bytes 4 into Foo";
}

TEST_F(WatchWindow, TheMenuOffersWhatTheSelectedWatchAllows)
{
    Open();
    Add("SRAM", QStringLiteral("Takt"));
    Add("SRAM", QStringLiteral("Puffer"));
    Add("Ports", QStringLiteral("Led"));
    ASSERT_TRUE(WaitFor([&] { return !Value(1).isEmpty(); }));
    struct Case
    {
        int row;
        bool link, edit;
    };
    // Takt can be followed and edited. Puffer with its 128 bytes allows neither, and Led on the
    // ports can be edited but not followed.
    const Case cases[] = {{0, true, true}, {1, false, false}, {2, false, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        ClickRow(c.row);
        // Raising the signal by hand brings the actions up to date for the selected row without
        // opening the menu.
        emit form->WatchMenu().aboutToShow();
        EXPECT_TRUE(Action("ActionWatchDel").isEnabled());
        EXPECT_TRUE(Action("ActionWatchDump").isEnabled());
        EXPECT_TRUE(Action("ActionWatchDelAll").isEnabled());
        EXPECT_EQ(Action("ActionWatchLink").isEnabled(), c.link);
        EXPECT_EQ(Action("ActionWatchEdit").isEnabled(), c.edit);
    }
    // The dump shows the bytes last read at the watch's address.
    rig.ram.Poke(dvRAM, 0x400, QByteArray::fromHex("0102"));
    // Only the first two of Puffer's bytes were set, so the wait below compares just the beginning
    // of the data.
    ClickRow(1);
    Click("WatchNow");
    ASSERT_TRUE(
        WaitFor([&] { return form->Watches().Item(1).Data().startsWith(QByteArray::fromHex("0102")); }));
    Action("ActionWatchDump").trigger();
    // The dump window is a child of the watch window and is found by its object name.
    auto *dump = form->findChild<TFormHexDump *>(QStringLiteral("WatchDump"));
    ASSERT_TRUE(dump);
    EXPECT_EQ(dump->HexDump()->Address(), 0x400);
    EXPECT_EQ(dump->HexDump()->Data().size(), 128);
    dump->close();

    // The Delete key removes the selected watch, then the menu clears the rest.
    ClickRow(1);
    // Removing row 1 moves Led up from row 2. The list and the watches behind it are counted
    // separately, since both must lose the entry.
    QTest::keyClick(&form->List(), Qt::Key_Delete);
    ASSERT_EQ(form->List().topLevelItemCount(), 2);
    EXPECT_EQ(form->Watches().Count(), 2);
    EXPECT_EQ(Row(1).text(0), QStringLiteral("Led"));
    QTest::keyClick(&form->List(), Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(form->Watches().Count(), 2) << "only the plain key deletes";
    Action("ActionWatchDelAll").trigger();
    EXPECT_EQ(form->List().topLevelItemCount(), 0);
    EXPECT_EQ(form->Watches().Count(), 0);
    // With no watch left there is nothing to select, so the next update has to disable the
    // actions.
    emit form->WatchMenu().aboutToShow();
    for (const char *name : {"ActionWatchDel", "ActionWatchDelAll", "ActionWatchLink", "ActionWatchEdit"})
        EXPECT_FALSE(Action(name).isEnabled()) << name;
}

TEST_F(WatchWindow, ASlowBoxGetsNoPileOfCyclicReads)
{
    Open();
    Add("SRAM", QStringLiteral("Takt"));
    ASSERT_TRUE(WaitFor([&] { return !Value(0).isEmpty(); }));
    // The box answers the next read late while the window ticks on at its fastest.
    rig.rig.box.Expect(jobDirekt, DirectReadReply({dvRAM, 0x40, 2}, QByteArray::fromHex("0009")),
                       std::chrono::milliseconds(600));
    form->IntervalEdit().setValue(10);
    form->ActiveCheck().setChecked(true);
    // Counting starts only once the slow read is under way; ticks before that would prove nothing.
    ASSERT_TRUE(WaitFor([&] { return form->Watches().Item(0).Busy(); }));
    const unsigned ticks = form->Model().TickerCount();
    int most = 0;
    ASSERT_TRUE(WaitFor([&] {
        // Sampled each time the condition is polled, to catch a second task that queues up behind
        // the waiting one while five more ticks pass.
        most = std::max(most, form->Model().PendingTasks());
        return form->Model().TickerCount() >= ticks + 5;
    }));
    EXPECT_EQ(most, 1) << "one read of the watch at a time";
    // The late answer still reaches the row: 9 is the 0x0009 of the delayed reply.
    ASSERT_TRUE(WaitFor([&] { return Value(0) == QStringLiteral("9"); }));
}

// No watch window or fake box is needed here: the watch is built by hand and its value is set
// directly.
TEST(WatchEditor, TheTwoValueFieldsFollowEachOtherWithinTheWatchsBytes)
{
    DebugForm box;
    TWatchModel model{box};
    // The symbol W has two bytes at 0x40 and the watch an offset of 2, hence the address 0x42
    // below. The 4660 set next is 0x1234.
    const auto watch = std::make_shared<TWatchItem>(
        model, TWatchItem::TKey{}, std::make_shared<TDynSymbol>(devRAM, QStringLiteral("W"), 0x40, 2), 2);
    watch->SetNumber(4660);
    TFormDebugEdit editor(nullptr);
    editor.SetWatch(*watch);
    EXPECT_EQ(editor.Field("Adresse"), QStringLiteral("0x00000042")) << "symbol and offset";
    EXPECT_EQ(editor.HexEdit().text(), QStringLiteral("1234"));
    editor.show();

    struct Case
    {
        bool hex;
        const char *typed, *other;
        bool ok;
        std::uint32_t value;
    };
    // Two bytes take 0 to 65535 or, as signed values, -32768 to -1, and both forms end in the same
    // bits: -1 gives FFFF and the value 65535, -32768 gives 8000 and 32768. In the hexadecimal
    // field a 0x prefix is accepted and 10000, which is 65536, is one too many.
    const Case cases[] = {
        {false, "65535", "FFFF", true, 65535},  {false, "-1", "FFFF", true, 65535},
        {false, "-32768", "8000", true, 32768}, {false, "65536", nullptr, false, 0},
        {false, "-32769", nullptr, false, 0},   {false, "12a", nullptr, false, 0},
        {true, "0x00ff", "255", true, 255},     {true, "abc", "2748", true, 2748},
        {true, "10000", nullptr, false, 0},     {true, "fg", nullptr, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case starts from a good value in both fields.
        TypeInto(editor.NumberEdit(), QStringLiteral("1"));
        QLineEdit &typed = c.hex ? editor.HexEdit() : editor.NumberEdit();
        QLineEdit &other = c.hex ? editor.NumberEdit() : editor.HexEdit();
        TypeInto(typed, QString::fromLatin1(c.typed));
        EXPECT_EQ(editor.ButtonOk()->isEnabled(), c.ok);
        EXPECT_EQ(editor.Problem().isEmpty(), c.ok) << editor.Problem().toStdString();
        // The editor must not tidy up the field being typed in: 0x00ff keeps its prefix and zeros.
        EXPECT_EQ(typed.text(), QString::fromLatin1(c.typed)) << "the typed text stays the user's";
        if (c.ok) {
            EXPECT_EQ(other.text(), QString::fromLatin1(c.other));
            EXPECT_EQ(editor.Value(), c.value);
        } else {
            // A refused text clears the other field and leaves no value, so the two fields cannot
            // show different numbers.
            EXPECT_TRUE(other.text().isEmpty()) << other.text().toStdString();
            EXPECT_FALSE(editor.Value());
        }
    }
    // 70000 is above 65535, and the message names both ranges that fit in two bytes.
    TypeInto(editor.NumberEdit(), QStringLiteral("70000"));
    Keep(editor, "DbgEdit-Fehler");
    EXPECT_EQ(
        editor.Problem(),
        QStringLiteral("Der Wert passt nicht in 2 Bytes: erlaubt sind 0 bis 65535 oder -32768 bis -1."));

    // Eight bytes are more than the editor takes, so SetWatch throws instead of showing a part of
    // them.
    const auto large = std::make_shared<TWatchItem>(
        model, TWatchItem::TKey{}, std::make_shared<TDynSymbol>(devRAM, QStringLiteral("Feld"), 0, 8), 0);
    EXPECT_THROW(editor.SetWatch(*large), Exception);
}

TEST_F(WatchWindow, TheProgramsNamesMakeTheWindowAndTheEditor)
{
    // The window is opened by name through the manager and not by Open, so form stays null and the
    // destructor has no window to delete.
    manager->ShowForm(QStringLiteral("Watch"), QString());
    const QPointer<TFormWatch> shown =
        qobject_cast<TFormWatch *>(manager->FormLook(QStringLiteral("Watch")).Form());
    ASSERT_TRUE(shown);
    ASSERT_TRUE(WaitFor([&] { return shown->Model().Online() && shown->DeviceCombo().count() > 0; }));
    // A window made by name works on the program-wide TSymbols::Instance(), not on the fixture's
    // symbols.
    EXPECT_EQ(TSymbols::Instance().Build(), 71u) << "the program's table";
    // The editor is made without a parent, so the unique_ptr has to own it.
    const std::unique_ptr<QWidget> editor(manager->FormLook(QStringLiteral("DbgEdit")).FormClass(nullptr));
    EXPECT_NE(qobject_cast<TFormDebugEdit *>(editor.get()), nullptr);
    manager->CloseForm(QStringLiteral("Watch"));
    // The window may be destroyed only once events have been processed, so the test waits for the
    // guarded pointer to turn null.
    EXPECT_TRUE(WaitFor([&] { return shown.isNull(); }));
}
