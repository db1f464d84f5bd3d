// Watches: their values and addresses, and the watch list against an older box played by the fake box
// over a pseudo-terminal, with symbols from a small description.
#include "foundation/registry/Registry.h"
#include "servicetools/Debugger.Model.h"
#include "servicetools/Debugger.Watch.h"
#include "servicetools/tests/DebugRig.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {
// Makes a symbol by hand, under a fixed name, so that the value tests need neither a symbol table
// nor a box.
TSymbolPtr Dyn(TSymbDevice device, std::uint32_t address, unsigned size)
{
    return std::make_shared<TDynSymbol>(device, QStringLiteral("W"), address, size);
}

// A watch of a one-off symbol, without a box.
class WatchValues : public testing::Test
{
protected:
    std::shared_ptr<TWatchItem> Item(TSymbDevice device, std::uint32_t address, unsigned size)
    {
        TSymbolPtr symbol = Dyn(device, address, size);
        // Parameters get their own class because their bytes run the other way round: 34 12 is
        // 0x1234 for devConfig, while devRAM holds the same number as 12 34.
        if (device == devConfig)
            return std::make_shared<TWatchConfig>(model, TWatchItem::TKey{}, symbol);
        return std::make_shared<TWatchItem>(model, TWatchItem::TKey{}, symbol, 0);
    }

    // Must stand before the model, which is built with a reference to it; members are made in the
    // order they are declared.
    DebugForm form;
    TWatchModel model{form};
};

class WatchList : public testing::Test
{
protected:
    // The members below already exist when this body runs. The registry entries are written first
    // and the build is set last, so the symbols of build 71 are selected before a test adds its
    // first watch.
    WatchList()
    {
        TRegistry reg;
        reg.SetRootKey(HKEY_CURRENT_USER);
        EXPECT_TRUE(reg.OpenKey(QStringLiteral("Software\\Quarnetix\\Morvellant\\Debug"), true));
        reg.WriteString(QStringLiteral("Firmware"), firmware.path());
        reg.WriteString(QStringLiteral("Types"), QStringLiteral(MORV_TEST_DATA "/Watches.xml"));
        symbols.SetBuild(71);
    }

    // One refresh of the list; true when every watch has been read.
    bool RefreshAll()
    {
        // Counts one callback per watch, and a refused read calls back too, so true does not mean
        // that the values are good. No watch may be busy at the start: Refresh passes over a busy
        // one, its callback would be missing and the count would stay short of Count().
        int updates = 0;
        list.Refresh([&] { ++updates; });
        return WaitFor([&] { return updates == list.Count(); });
    }
    int DirectReads()
    {
        int reads = 0;
        // Byte 0 of a direct request is its operation; the filter leaves out requests that do not
        // read. The box keeps its requests from the start of the test, so callers compare with a
        // count taken before.
        for (const TSegment &request : rig.rig.box.Requests(jobDirekt))
            reads += request.Dat[0] == opLesen ? 1 : 0;
        return reads;
    }
    // The next direct read is answered late, with the bytes given.
    void SlowRead(TAdresse adresse, const QByteArray &bytes)
    {
        // The reply is scripted and does not come from the box's RAM. A test can therefore deliver
        // a value that differs from what rig.ram holds, and has 400 ms to act while the read is
        // out.
        rig.rig.box.Expect(jobDirekt, DirectReadReply(adresse, bytes), std::chrono::milliseconds(400));
    }

    DebugRig rig;
    QTemporaryDir firmware;
    TSymbols symbols;
    // The rig opens the model, and the list refers to both symbols and model, so the order of
    // these members matters. Destruction runs backwards and takes the list first.
    std::shared_ptr<TWatchModel> model = rig.Open<TWatchModel>();
    TWatchList list{symbols, *model};
};
} // namespace

TEST_F(WatchValues, BytesAndNumberFollowEachOtherInTheItemsByteOrder)
{
    struct Case
    {
        TSymbDevice device;
        unsigned size;
        QByteArray bytes;
        std::uint32_t number;
    };
    const Case cases[] = {
        {devRAM, 2, QByteArray::fromHex("1234"), 4660},
        {devConfig, 2, QByteArray::fromHex("3412"), 4660},
        {devROM, 1, QByteArray::fromHex("fe"), 254},
        {devConfig, 4, QByteArray::fromHex("78563412"), 0x12345678},
        {devRAM, 4, QByteArray::fromHex("12345678"), 0x12345678},
    };
    for (const Case &c : cases) {
        // Each direction gets a fresh item, so a value left by SetData cannot make the SetNumber
        // check pass.
        auto read = Item(c.device, 0x10000, c.size);
        read->SetData(c.bytes);
        EXPECT_EQ(read->Number(), c.number) << c.bytes.toHex().toStdString();
        auto edited = Item(c.device, 0x10000, c.size);
        edited->SetNumber(c.number);
        EXPECT_EQ(edited->Data(), c.bytes) << c.number;
    }
    auto empty = Item(devRAM, 0, 2);
    // A number is set first so that the empty data has something to clear; a new item might read 0
    // anyway.
    empty->SetNumber(7);
    empty->SetData({});
    EXPECT_EQ(empty->Number(), 0u) << "no bytes, no number";
    auto large = Item(devRAM, 0, 8);
    large->SetNumber(5);
    EXPECT_TRUE(large->Data().isEmpty()) << "a symbol of more than four bytes has no number";
}

TEST_F(WatchValues, AddressesByTheDevicesWidth)
{
    struct Case
    {
        TSymbDevice device;
        std::uint32_t address;
        const char *text;
    };
    // A parameter address packs three parts: the number from bit 16 up, the index in the next byte
    // and an offset in the lowest byte. 14 * 65536 + 3 * 256 + 7 gives "14:3.7", and an offset of
    // 0 is left out, as in "1:2". The other devices show hex padded to their own width: 24 in RAM
    // takes eight digits, 5 in ROM two, 0x12 in code four.
    const Case cases[] = {
        {devConfig, 1 * 65536 + 2 * 256, "1:2"},
        {devConfig, 14 * 65536 + 3 * 256 + 7, "14:3.7"},
        {devRAM, 24, "0x00000018"},
        {devROM, 5, "0x05"},
        {devSensor, 0x1f, "0x1f"},
        {devData, 0xf780, "0xf780"},
        {devCode, 0x12, "0x0012"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Item(c.device, c.address, 2)->AddrString(), QString::fromUtf8(c.text)) << c.text;
    for (const auto &[size, link] : {std::pair{1u, false}, {2u, true}, {3u, false}, {4u, true}})
        EXPECT_EQ(Item(devRAM, 0, size)->CanLink(), link) << size;
}

TEST_F(WatchList, TheSameWatchIsAddedOnce)
{
    const auto first = list.Add(QStringLiteral("Takt"), devRAM, 0, 0);
    EXPECT_EQ(list.Add(QStringLiteral("TAKT"), devRAM, 0, 0), first) << "names are compared without case";
    // Same name and device, but other numbers: that is enough to make it a different watch.
    const auto shifted = list.Add(QStringLiteral("Takt"), devRAM, 1, 1);
    EXPECT_NE(shifted, first);
    EXPECT_EQ(shifted->Offset(), 1u);
    EXPECT_EQ(list.Count(), 2);
    // Compare goes by what is watched and not by the object, so a separate watch of the same place
    // still compares as 0.
    const auto alone = list.New(QStringLiteral("Takt"), devRAM, 0, 0);
    EXPECT_NE(alone, first);
    EXPECT_EQ(TWatchList::Compare(*alone, *first), 0);
    EXPECT_EQ(list.Count(), 2) << "New adds nothing";
}

TEST_F(WatchList, ThreeWatchesFollowTheBoxAndOneIsEdited)
{
    const auto takt = list.Add(QStringLiteral("Takt"), devRAM, 0, 0);
    const auto zyklen = list.Add(QStringLiteral("Zyklen"), devRAM, 0, 0);
    const auto pegel = list.Add(QStringLiteral("Pegel"), devRAM, 0, 0);
    // The bytes cover all three symbols in one go: Takt at 0x40 (2 bytes), a gap of two, Zyklen at
    // 0x44 (4 bytes) and Pegel at 0x48 (2 bytes). 0x1234 is 4660 and 0x00010002 is 65538.
    rig.ram.Poke(dvRAM, 0x40, QByteArray::fromHex("1234 0000 00010002 0190"));
    ASSERT_TRUE(RefreshAll());
    EXPECT_EQ(takt->Number(), 4660u);
    EXPECT_EQ(zyklen->Number(), 65538u);
    // Pegel is shown scaled and with its unit: 0x0190 is 400, and 400 / 16 gives 25.
    EXPECT_EQ(pegel->AsString(), QStringLiteral("25 N"));

    // The box goes on counting.
    rig.ram.Poke(dvRAM, 0x40, QByteArray::fromHex("1235 0000 00010003 fff0"));
    ASSERT_TRUE(RefreshAll());
    EXPECT_EQ(takt->Number(), 4661u);
    EXPECT_EQ(zyklen->Number(), 65539u);
    // The raw value is signed: 0xfff0 is -16, which divided by 16 gives -1. Read as unsigned it
    // would show 4095.
    EXPECT_EQ(pegel->AsString(), QStringLiteral("-1 N"));

    zyklen->SetNumber(0xCAFE0001);
    zyklen->WriteData();
    // WriteData does not wait for the box, so the box's memory is polled until the bytes arrive.
    ASSERT_TRUE(WaitFor([&] { return rig.ram.Peek(dvRAM, 0x44, 4) == QByteArray::fromHex("cafe0001"); }));
    EXPECT_EQ(rig.ram.Peek(dvRAM, 0x40, 2), QByteArray::fromHex("1235")) << "the neighbours stay";
    EXPECT_EQ(rig.ram.Peek(dvRAM, 0x48, 2), QByteArray::fromHex("fff0"));
}

// A read's answer that was asked for before an edit must not replace the edited value. The
// scripted reply carries the old 0x00010003; taken over, it would set the watch back to 65539
// although the box already holds 0xCAFE0001.
TEST_F(WatchList, AReadUnderWayWhenTheValueIsWrittenDoesNotUndoIt)
{
    const auto zyklen = list.Add(QStringLiteral("Zyklen"), devRAM, 0, 0);
    // The box has the refresh's question and answers late with the old value; the edit comes meanwhile.
    SlowRead({dvRAM, 0x44, 4}, QByteArray::fromHex("00010003"));
    const int before = DirectReads();
    int updates = 0;
    ASSERT_TRUE(zyklen->ReadData([&] { ++updates; }));
    // The edit may only start once the box has received the question. Otherwise the write could go
    // out first and the overlap under test would not happen.
    ASSERT_TRUE(WaitFor([&] { return DirectReads() == before + 1; }));
    zyklen->SetNumber(0xCAFE0001);
    zyklen->WriteData();
    // The overtaken read still calls back once and frees the watch; only its value is dropped.
    ASSERT_TRUE(WaitFor([&] { return updates == 1 && !zyklen->Busy(); }));
    EXPECT_EQ(rig.ram.Peek(dvRAM, 0x44, 4), QByteArray::fromHex("cafe0001"));
    EXPECT_EQ(zyklen->Number(), 0xCAFE0001u) << "the window shows what the box holds";
    // This refresh has no scripted reply left and reads the real memory, which confirms the
    // written value from the box's side.
    ASSERT_TRUE(RefreshAll());
    EXPECT_EQ(zyklen->Number(), 0xCAFE0001u);
}

TEST_F(WatchList, ParametersAndPortsAreWatchedThroughTheirOwnAccess)
{
    // 3 << 8 is 768 or 0x300. As a four-byte parameter with the low byte first it arrives as 00 03
    // 00 00, which the Data check below expects.
    rig.rig.older->SetParam(14, 0, 3 << 8, 4);
    rig.ram.SetPort(0x1a, 1);
    const auto konfig = list.Add(QStringLiteral("Messkonfig"), devConfig, 0, 0);
    const auto led = list.Add(QStringLiteral("Led"), devPorts, 0, 0);
    ASSERT_TRUE(RefreshAll());
    EXPECT_EQ(konfig->AddrString(), QStringLiteral("14:0"));
    EXPECT_EQ(konfig->Number(), 0x300u);
    EXPECT_EQ(konfig->Data(), QByteArray::fromHex("00030000"));
    EXPECT_EQ(led->Number(), 1u);

    konfig->SetNumber(0x200);
    konfig->WriteData();
    led->SetNumber(0);
    led->WriteData();
    // Neither write is waited for on its own, so one condition covers both, whichever finishes
    // first.
    ASSERT_TRUE(WaitFor([&] { return rig.rig.older->Param(14, 0) == 0x200u && rig.ram.Port(0x1a) == 0; }));
}

TEST_F(WatchList, ALargeSymbolIsReadInItsFirst128Bytes)
{
    const auto puffer = list.Add(QStringLiteral("Puffer"), devRAM, 0, 0);
    EXPECT_EQ(puffer->Symbol().Size(), 200u);
    ASSERT_TRUE(RefreshAll());
    // The address follows the operation byte, hence the 1. With a single watch in the list the
    // last direct request is its read, and that asks for 128 bytes although the symbol has 200.
    EXPECT_EQ(rig.rig.box.Requests(jobDirekt).back().Get<TAdresse>(1), (TAdresse{dvRAM, 0x400, 128}));
    EXPECT_EQ(puffer->Data().size(), 128);
}

TEST_F(WatchList, ABoxErrorIsTheWatchsTextUntilTheNextGoodRead)
{
    const auto takt = list.Add(QStringLiteral("Takt"), devRAM, 0, 0);
    rig.ram.Refuse(dvRAM, true);
    // A refused read still ends with its callback, so RefreshAll succeeds here and the failure
    // shows only in the watch.
    ASSERT_TRUE(RefreshAll());
    EXPECT_FALSE(takt->Error().isEmpty());
    EXPECT_EQ(takt->AsString(), takt->Error());
    EXPECT_EQ(list.Count(), 1);
    EXPECT_TRUE(rig.form.Errors.isEmpty()) << "no dialog for a watch";
    rig.ram.Refuse(dvRAM, false);
    rig.ram.Poke(dvRAM, 0x40, QByteArray::fromHex("0007"));
    ASSERT_TRUE(RefreshAll());
    EXPECT_TRUE(takt->Error().isEmpty());
    EXPECT_EQ(takt->AsString(), QStringLiteral("7"));
}

TEST_F(WatchList, ASlowBoxGetsOneRefreshPerWatchAtATime)
{
    const auto takt = list.Add(QStringLiteral("Takt"), devRAM, 0, 0);
    SlowRead({dvRAM, 0x40, 2}, QByteArray::fromHex("0009"));
    const int before = DirectReads();
    int updates = 0;
    // The first turn starts the read; the other four find the watch busy, send nothing and drop
    // their callbacks. Five turns thus give one update and one request, and a slow box does not
    // collect a queue of reads.
    for (int turn = 0; turn < 5; ++turn)
        list.Refresh([&] { ++updates; });
    EXPECT_TRUE(takt->Busy());
    ASSERT_TRUE(WaitFor([&] { return updates > 0 && !takt->Busy(); }));
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(DirectReads() - before, 1);
    EXPECT_EQ(takt->Number(), 9u);
    // True means that a read was started, which needs the watch to be free again. The callback may
    // be empty.
    EXPECT_TRUE(takt->ReadData({})) << "the next turn reads again";
    EXPECT_TRUE(rig.Settle());
}

TEST_F(WatchList, AWatchRemovedWhileReadingGoesWhenItsReadEnds)
{
    // Added first so that Takt stands at index 1, the one deleted below.
    list.Add(QStringLiteral("Zyklen"), devRAM, 0, 0);
    // Held weakly, so that only the list and a running read keep the watch alive; a shared pointer
    // here would hide when it goes.
    const std::weak_ptr<TWatchItem> takt = list.Add(QStringLiteral("Takt"), devRAM, 0, 0);
    SlowRead({dvRAM, 0x40, 2}, QByteArray::fromHex("0009"));
    bool updated = false;
    ASSERT_TRUE(takt.lock()->ReadData([&] { updated = true; }));
    list.Delete(1);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_FALSE(takt.expired()) << "its read still holds it";
    ASSERT_TRUE(WaitFor([&] { return takt.expired(); }));
    EXPECT_FALSE(updated) << "a removed watch no longer calls the window";
}

TEST_F(WatchList, AfterASymbolReloadTheWatchesAreLookedUpAgain)
{
    const auto pegel = list.Add(QStringLiteral("Pegel"), devRAM, 0, 0);
    const auto raw = list.Add(QStringLiteral("50"), devRAM, 2, 0);
    // Both places of Pegel are filled beforehand: build 71 has it at 0x48 with 0x0010, shown as 1
    // N, and build 72 at 0x60 with 0x0020, shown as 2 N. The late reply carries 0x0030, so a stale
    // 3 N could come from nowhere else.
    rig.ram.Poke(dvRAM, 0x48, QByteArray::fromHex("0010"));
    rig.ram.Poke(dvRAM, 0x50, QByteArray::fromHex("abcd"));
    rig.ram.Poke(dvRAM, 0x60, QByteArray::fromHex("0020"));
    ASSERT_TRUE(RefreshAll());
    EXPECT_EQ(pegel->AsString(), QStringLiteral("1 N"));
    // Resolve answers whether the symbols changed since the watches were last looked up.
    EXPECT_FALSE(list.Resolve()) << "the same table";

    // A read for the old build is still on its way when the box with the new build connects.
    SlowRead({dvRAM, 0x48, 2}, QByteArray::fromHex("0030"));
    ASSERT_TRUE(pegel->ReadData({}));
    symbols.SetBuild(72);
    EXPECT_TRUE(list.Resolve());
    EXPECT_EQ(pegel->Symbol().Address(), 0x60u);
    // A watch entered as a bare hex address keeps its place through any build.
    EXPECT_EQ(raw->Symbol().Address(), 0x50u);
    ASSERT_TRUE(WaitFor([&] { return !pegel->Busy(); }));
    EXPECT_NE(pegel->AsString(), QStringLiteral("3 N")) << "what the old place held is not taken over";
    ASSERT_TRUE(RefreshAll());
    EXPECT_EQ(pegel->AsString(), QStringLiteral("2 N"));
    EXPECT_EQ(raw->Number(), 0xabcdu);
}
