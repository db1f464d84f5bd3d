/*
 * Tests the symbol tables from the bottom up: reading a symbol list, adding types from an XML
 * description, answering requests through GetSymbol, and finally the program-wide TSymbols, which
 * picks its sources from the registry. The lower tests build their own table with Load() from
 * small fixture files, so their expected addresses and sizes follow from those files. The
 * SymbolsTest cases instead write registry values and a temporary firmware folder before
 * SetBuild() loads anything, and free the singleton afterwards. Symbols are handed out as shared
 * pointers there, which is what lets the reload and thread tests keep using old ones.
 */
#include "servicetools/Debugger.SymbolReader.h"
#include "servicetools/Debugger.Symbols.h"

#include "box/protocol/Sensor.Intern.h"
#include "foundation/base/ClassesX.Singleton.h"
#include "foundation/registry/Registry.h"
#include "foundation/startup/ProductKey.h"
#include "testsupport/Caught.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <thread>

namespace {
const QString DataDir = QStringLiteral(MORV_TEST_DATA);

// An empty path leaves that source out. The order matters, as MCU entries of the description
// attach to symbols the list has already put into the table.
std::shared_ptr<TSymbolTable> Load(std::uint32_t build, const QString &symbolList, const QString &types)
{
    auto table = std::make_shared<TSymbolTable>(build);
    TSymbolReader reader(*table);
    if (!symbolList.isEmpty())
        reader.ReadSymbolList(symbolList);
    if (!types.isEmpty())
        reader.ReadDescription(types);
    return table;
}

// Replaces an existing file of that name. The file is opened without text mode, so line ends reach
// the disk as given, and it is closed on return, before a reader opens it.
QString WriteFile(const QTemporaryDir &dir, const QString &name, const QByteArray &content)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return path;
}

// Wraps fragments into a complete document, with the types placed ahead of the devices that use
// them.
QByteArray Description(const QByteArray &types, const QByteArray &devices)
{
    return "<source><enums/><types>" + types + "</types><devices>" + devices + "</devices></source>";
}

// Returns the message only. The table is thrown away, so whatever was read before the error plays
// no part.
QString ReadError(const QByteArray &xml)
{
    TSymbolTable table(1);
    return Caught<Exception>([&] { TSymbolReader(table).ReadDescriptionText(xml); }).message();
}

TEST(SymbolListTest, LinesBecomeDataOrCodeSymbolsSizedByTheNextAddress)
{
    const auto table = Load(1, DataDir + QStringLiteral("/Target.sym"), QString());
    struct TExpected
    {
        const char *Name;
        TSymbDevice Device;
        std::uint32_t Address;
        unsigned Size;
    };
    // A size is the distance to the next address, whatever kind of symbol lies there: main reaches
    // from 0x0100 to Bar at 0xF77F, which is 0xF67F, and Bar ends after 1 byte at the data symbol
    // Foo. Last has no successor and gets 0.
    const TExpected expected[] = {
        {"Foo", devData, 0xF780, 16},      {"Counter", devData, 0xF790, 16}, {"Last", devData, 0xF7A0, 0},
        {"main", devCode, 0x0100, 0xF67F}, {"Bar", devCode, 0xF77F, 1},
    };
    for (const TExpected &e : expected) {
        const TSymbol *symbol = table->FindByName(QString::fromLatin1(e.Name), e.Device);
        ASSERT_NE(symbol, nullptr) << e.Name;
        EXPECT_EQ(symbol->Address(), e.Address) << e.Name;
        EXPECT_EQ(symbol->Size(), e.Size) << e.Name;
        // devMCU covers both data and code and must return the very same object, not a copy.
        EXPECT_EQ(table->FindByName(QString::fromLatin1(e.Name), devMCU), symbol) << e.Name;
    }
    EXPECT_EQ(table->FindByName(QStringLiteral("Bar"), devData), nullptr);
    EXPECT_EQ(table->Count(), 5u);
    // Names come sorted alphabetically, not by address: Counter stands before Foo although it lies
    // behind it.
    EXPECT_EQ(table->Names(devData), (QStringList{"Counter", "Foo", "Last"}));
    EXPECT_EQ(table->FindByName(QStringLiteral("COUNTER"), devData)->Name(), QStringLiteral("Counter"));
    // Find also accepts a hexadecimal address in place of a name.
    EXPECT_EQ(table->Find(QStringLiteral("f790"), devData)->Name(), QStringLiteral("Counter"));
}

TEST(SymbolListTest, AddressRangesIncludeTheirEnd)
{
    const auto table = Load(1, DataDir + QStringLiteral("/Target.sym"), QString());
    // Last has size 0 and is still found at its own address, but not one byte later. 0xF790 is
    // both the end of Foo and the start of Counter, and the symbol that starts there wins. Below
    // the first symbol, at 0x00FF, there is nothing to find.
    const std::pair<std::uint32_t, const char *> cases[] = {
        {0xF7A0, "Last"},  {0xF785, "Foo"},   {0xF790, "Counter"},
        {0xF7A1, nullptr}, {0x00FF, nullptr}, {0x0100, "main"},
    };
    for (const auto &[address, name] : cases) {
        const TSymbol *symbol = table->FindAddrRange(address);
        // A null name becomes a null QString, which equals the empty result of a failed lookup.
        EXPECT_EQ(symbol ? symbol->Name() : QString(), QString::fromLatin1(name)) << address;
    }
    // An empty table must answer with null as well.
    EXPECT_EQ(TSymbolTable(1).FindAddrRange(0xF780), nullptr);
}

TEST(SymbolListTest, ShortOrUnaddressedLinesAreRefusedWithTheirLine)
{
    const QTemporaryDir dir;
    // Blank lines are skipped but counted, so the faulty line of the first case is number 3. The
    // carriage return is not part of the line: F79 counts as three characters and is quoted
    // without it. In the last case the leading blank takes up one of the four address places,
    // leaving no valid address. The placeholder stands for the path, which is filled in below.
    const std::pair<QByteArray, QString> cases[] = {
        {"F780 Foo\n\nF7\n", QStringLiteral("Zeile 3 der Symbolliste \"%1\" ist zu kurz: \"F7\"")},
        {"F780 Foo\r\nF79\r\n", QStringLiteral("Zeile 2 der Symbolliste \"%1\" ist zu kurz: \"F79\"")},
        {"XYZW Foo\n",
         QStringLiteral("Zeile 1 der Symbolliste \"%1\" beginnt mit keiner Adresse: \"XYZW Foo\"")},
        {" F78 Foo\n",
         QStringLiteral("Zeile 1 der Symbolliste \"%1\" beginnt mit keiner Adresse: \" F78 Foo\"")},
    };
    for (const auto &[content, message] : cases) {
        const QString path = WriteFile(dir, QStringLiteral("Target.sym"), content);
        TSymbolTable table(1);
        EXPECT_EQ(Caught<ESymbols>([&] { TSymbolReader(table).ReadSymbolList(path); }).message(),
                  message.arg(path));
    }
}

TEST(SymbolListTest, OversizedFilesAreRefusedBeforeReading)
{
    const QTemporaryDir dir;
    const QString path = WriteFile(dir, QStringLiteral("Huge.sym"), "F780 Foo\n");
    // Growing the file by resize avoids writing 32 MiB of content. One byte above the limit,
    // 33554433, is the smallest size that must be refused.
    ASSERT_TRUE(QFile::resize(path, TSymbolReader::MaxFileSize + 1));
    TSymbolTable table(1);
    EXPECT_EQ(Caught<ESymbols>([&] { TSymbolReader(table).ReadSymbolList(path); }).message(),
              QStringLiteral("Die Symbolliste \"%1\" ist mit 33554433 Bytes zu groß.").arg(path));
    // The description obeys the same limit under its own message.
    EXPECT_EQ(Caught<ESymbols>([&] { TSymbolReader(table).ReadDescription(path); }).message(),
              QStringLiteral("Die Symbolbeschreibung \"%1\" ist mit 33554433 Bytes zu groß.").arg(path));
    // The file starts with a valid line, so an empty table shows that the size is checked before
    // any line is taken over.
    EXPECT_EQ(table.Count(), 0u);
}

TEST(SymbolDescriptionTest, TypesGiveSymbolsTheirSizesAndMembers)
{
    const auto table =
        Load(1, DataDir + QStringLiteral("/Target.sym"), DataDir + QStringLiteral("/Types.xml"));
    const TStruct *head = table->Structs().Find(QStringLiteral("Head"));
    ASSERT_NE(head, nullptr);
    // The members end at 5 + 1 + 0 + 2 * 4 = 14, yet the size is 16, so it is not simply their
    // sum.
    EXPECT_EQ(head->Size(), 16u);
    // Array elements count one by one, so Pts contributes 2.
    EXPECT_EQ(head->CompCount(), 1u + 1u + 1u + 2u);
    // Type names are case-sensitive, unlike the names of symbols.
    EXPECT_EQ(table->Structs().Find(QStringLiteral("head")), nullptr);

    struct TExpected
    {
        const char *Name;
        TSymbDevice Device;
        std::uint32_t Address;
        unsigned Size;
        TDataType DataType;
    };
    // Types override the sizes guessed from the list: Counter shrinks from 16 bytes to 3.
    // Foo.Lower names no type and takes no room, so Pts[0] starts at the same 0xF786. Pts[1].M
    // lies at 0xF786 + 4 + 2 = 0xF78C. Records, arrays and enums report dtNone, as only plain
    // values have a data type.
    const TExpected expected[] = {
        {"Foo", devData, 0xF780, 16, dtNone},
        {"Foo.Key", devData, 0xF780, 5, dtString},
        {"Foo.State", devData, 0xF785, 1, dtNone},
        {"Foo.Lower", devData, 0xF786, 0, dtNone},
        {"Foo.Pts[0]", devData, 0xF786, 4, dtNone},
        {"Foo.Pts[1].M", devData, 0xF78C, 2, dtInt},
        {"Counter", devData, 0xF790, 3, dtNone},
        {"Counter[2]", devData, 0xF792, 1, dtByte},
        {"Last", devData, 0xF7A0, 0, dtNone},
        {"Block.M", devRAM, 0x102, 2, dtInt},
        {"Long", devRAM, 0x200, 4, dtLong},
        {"Cell", devSensor, 8, 2, dtWord},
        {"Limit", devConfig, 3 * 65536 + 256, 2, dtNewton},
        {"Led", devPorts, 0x2A, 1, dtBit},
    };
    for (const TExpected &e : expected) {
        const TSymbol *symbol = table->FindByName(QString::fromLatin1(e.Name), e.Device);
        ASSERT_NE(symbol, nullptr) << e.Name;
        EXPECT_EQ(symbol->Address(), e.Address) << e.Name;
        EXPECT_EQ(symbol->Size(), e.Size) << e.Name;
        EXPECT_EQ(symbol->DataType(), e.DataType) << e.Name;
    }
    // Enum symbols point to the one definition held by the table, so comparing pointers is enough.
    EXPECT_EQ(table->FindByName(QStringLiteral("Foo.State"), devData)->TypeDef(),
              table->Enums().Find("Valid"));
    // The parent of an array element is the enclosing record; there is no step for the array in
    // between.
    EXPECT_EQ(table->FindByName(QStringLiteral("Foo.Pts[1]"), devData)->Parent(),
              table->FindByName("Foo", devData));
    EXPECT_EQ(table->FindByName(QStringLiteral("Missing"), devData), nullptr);
    // The outermost of the symbols that start at one address is found by it.
    EXPECT_EQ(table->FindByAddr(0xF780, devMCU)->Name(), QStringLiteral("Foo"));
    EXPECT_EQ(table->FindByAddr(0x100, devRAM)->Name(), QStringLiteral("Block"));
}

TEST(SymbolDescriptionTest, LaterBuildsReplaceTheirSymbols)
{
    const auto table =
        Load(5, DataDir + QStringLiteral("/Target.sym"), DataDir + QStringLiteral("/Types.xml"));
    // For build 1 Last had neither type nor size; the entry that applies from a later build on
    // gives it both.
    const TSymbol *last = table->FindByName(QStringLiteral("Last"), devData);
    EXPECT_EQ(last->DataType(), dtWord);
    EXPECT_EQ(last->Size(), 2u);
    const TSymbol *replaced = table->FindByName(QStringLiteral("Long"), devRAM);
    EXPECT_EQ(replaced->DataType(), dtSingle);
    EXPECT_EQ(replaced->Address(), 0x300u);
    // Replacing Long moves it from 0x200 to 0x300. The old address has to be forgotten too, or a
    // lookup by address would still return the replaced symbol.
    EXPECT_EQ(table->FindByAddr(0x200, devRAM), nullptr);
}

TEST(SymbolDescriptionTest, WithoutASymbolListMcuEntriesArePassedOver)
{
    const auto table = Load(1, QString(), DataDir + QStringLiteral("/Types.xml"));
    // MCU addresses come from the symbol list alone, so without it these entries have no place.
    // RAM entries do not depend on the list.
    EXPECT_TRUE(table->Names(devMCU).isEmpty());
    EXPECT_NE(table->FindByName(QStringLiteral("Block"), devRAM), nullptr);
}

TEST(SymbolDescriptionTest, FaultyDescriptionsAreRefusedClearly)
{
    // The limits catch different things. In the Grid case both counts are allowed, but 65536 * 4
    // bytes * 65536 is 2^34 and exceeds 32 bits. The Rows case takes only 1000000 bytes, but would
    // expand into about as many symbols, above the 250000 permitted. End starts inside the address
    // space, and its 4 bytes from 0xFFFFFFFE on run past the end.
    const std::pair<QByteArray, QString> cases[] = {
        {"<source><bogus/></source>", QStringLiteral("Enum-String \"bogus\" nicht vorhanden")},
        {Description("", "<device name=\"Flash\"/>"),
         QStringLiteral("Enum-String \"Flash\" nicht vorhanden")},
        {Description("<type name=\"Big\"><item name=\"A\" type=\"byte\" count=\"4000000000\"/></type>", ""),
         QStringLiteral("Die Anzahl 4000000000 von \"Big.A\" ist zu groß (höchstens 65536).")},
        {Description("", "<device name=\"RAM\"><symbol name=\"X\" type=\"dword\" count=\"70000\"/></device>"),
         QStringLiteral("Die Anzahl 70000 von \"X\" ist zu groß (höchstens 65536).")},
        {Description("<type name=\"Row\"><item type=\"dword\" count=\"65536\"/></type>"
                     "<type name=\"Grid\"><item type=\"Row\" count=\"65536\"/></type>",
                     ""),
         QStringLiteral("\"Grid\" reicht über den Adressraum der Box hinaus.")},
        {Description("<type name=\"Row\"><item type=\"byte\" count=\"1000\"/></type>",
                     "<device name=\"RAM\"><symbol name=\"Rows\" type=\"Row\" count=\"1000\"/></device>"),
         QStringLiteral(
             "Die Symbole ergeben mehr als 250000 Einträge; die Beschreibung wird nicht weiter gelesen.")},
        {Description(
             "",
             "<device name=\"RAM\"><symbol name=\"End\" type=\"dword\" address=\"0xFFFFFFFE\"/></device>"),
         QStringLiteral("\"End\" reicht über den Adressraum der Box hinaus.")},
    };
    for (const auto &[xml, message] : cases)
        EXPECT_EQ(ReadError(xml), message) << xml.toStdString();
}

TEST(SymbolDescriptionTest, AMissingResourceIsNamed)
{
    // The argument of ReadDescription may be a file path or a resource name; a name that is
    // neither is reported as a missing resource.
    TSymbolTable table(1);
    EXPECT_EQ(
        Caught<ESymbols>([&] { TSymbolReader(table).ReadDescription(QStringLiteral("NOSUCH")); }).message(),
        QStringLiteral("Ressource \"NOSUCH\" nicht gefunden"));
}

class GetSymbolTest : public ::testing::Test
{
protected:
    // Built anew for every test, since the fixture object is.
    std::shared_ptr<TSymbolTable> FTable =
        Load(1, DataDir + QStringLiteral("/Target.sym"), DataDir + QStringLiteral("/Types.xml"));
};

TEST_F(GetSymbolTest, TableSymbolsOrOneOffSymbolsAnswerEveryRequest)
{
    struct TCase
    {
        const char *Name;
        TSymbDevice Device;
        // 0 asks for the symbol's own size.
        unsigned Size;
        // Passed in as the offset from the named symbol; what GetSymbol leaves in it is compared
        // with ResultOffset.
        std::uint32_t Offset;
        const char *ResultName;
        std::uint32_t Address;
        unsigned ResultSize;
        std::uint32_t ResultOffset;
        // True if the answer is a TDynSymbol made for the request instead of a symbol of the
        // table.
        bool OneOff;
    };
    // A size or offset that fits a table symbol exactly yields that symbol: Block plus 2 with size
    // 2 is Block.M at 0x102, and the offset is used up. Without a fit, a one-off symbol keeps the
    // name and address and takes the requested size, and the offset 3 stays. Parameter notation
    // adds up as 9 * 65536 + 9 * 256 + 4 for 9:9.4. Plain hexadecimal text is an address; with no
    // size given, 102 becomes a one-byte symbol named 0102. Text that is no number at all ends at
    // address 0.
    const TCase cases[] = {
        {"Long", devRAM, 0, 0, "Long", 0x200, 4, 0, false},
        {"Long", devRAM, 2, 0, "Long", 0x200, 2, 0, true},
        {"block", devRAM, 2, 2, "Block.M", 0x102, 2, 0, false},
        {"Block", devRAM, 1, 3, "Block", 0x100, 1, 3, true},
        {"3:1", devConfig, 0, 0, "Limit", 3 * 65536 + 256, 2, 0, false},
        {"9:9", devConfig, 2, 0, "9:9", 9 * 65536 + 9 * 256, 2, 0, true},
        {"9:9.4", devConf3, 0, 0, "9:9.4", 9 * 65536 + 9 * 256 + 4, 1, 0, true},
        {"Limit", devConfig, 0, 1, "Limit", 3 * 65536 + 256, 2, 1, false},
        {"102", devRAM, 1, 0, "Block.M", 0x102, 1, 0, true},
        {"102", devRAM, 0, 0, "0102", 0x102, 1, 0, true},
        {"100", devRAM, 2, 2, "Block.M", 0x102, 2, 0, false},
        {"zz", devRAM, 0, 0, "0000", 0, 1, 0, true},
    };
    for (const TCase &c : cases) {
        // A copy, because the call overwrites it and the cases are const.
        std::uint32_t offset = c.Offset;
        const TSymbolPtr symbol = FTable->GetSymbol(QString::fromLatin1(c.Name), c.Device, c.Size, offset);
        ASSERT_NE(symbol, nullptr) << c.Name;
        EXPECT_EQ(symbol->Name(), QString::fromUtf8(c.ResultName)) << c.Name;
        EXPECT_EQ(symbol->Address(), c.Address) << c.Name;
        EXPECT_EQ(symbol->Size(), c.ResultSize) << c.Name;
        EXPECT_EQ(offset, c.ResultOffset) << c.Name;
        EXPECT_EQ(dynamic_cast<const TDynSymbol *>(symbol.get()) != nullptr, c.OneOff) << c.Name;
    }
}

TEST_F(GetSymbolTest, BoxAddressesCarryTheMemoryCodeOfTheDevice)
{
    // Several devices share one memory code: both devConfig and devData are reached through dvMCU,
    // so the code alone does not tell the device.
    const std::tuple<const char *, TSymbDevice, TSeDevice> cases[] = {
        {"Cell", devSensor, dvROM},
        {"Limit", devConfig, dvMCU},
        {"Block", devRAM, dvRAM},
        {"Foo", devData, dvMCU},
    };
    for (const auto &[name, device, memory] : cases) {
        TDirekt direkt;
        FTable->FindByName(QString::fromLatin1(name), device)->BoxAddress(direkt);
        EXPECT_EQ(direkt.Adresse.Device, memory) << name;
        EXPECT_EQ(direkt.Adresse.Stelle, FTable->FindByName(QString::fromLatin1(name), device)->Address())
            << name;
        EXPECT_EQ(direkt.Adresse.Laenge, FTable->FindByName(QString::fromLatin1(name), device)->Size())
            << name;
    }
}

TEST_F(GetSymbolTest, SymbolCodersFollowTheirTypes)
{
    // "Lower" names no type: it has no size and dumps the bytes from its place on.
    const QByteArray bytes = QByteArray::fromHex("4142434445"
                                                 "02"
                                                 "00200003"
                                                 "0030fffe"
                                                 "0000");
    // The first five bytes are the key and 02 is the state. Lower dumps all ten remaining bytes,
    // which Pts then reads again from the same place: 0x0020 = 32 sixteenths is 2 N, 0x0030 is 3 N
    // and 0xfffe is -2. The last two bytes belong to no other member and appear in the dump alone.
    EXPECT_EQ(FTable->FindByName(QStringLiteral("Foo"), devData)->Coder().AsString(bytes, TEndian::Big),
              QStringLiteral(
                  "\"ABCDE\"; Good; [00 20 00 03 00 30 FF FE 00 00] \". ...0....\"; ({2 N; 3}, {3 N; -2})"));
    EXPECT_EQ(FTable->FindByName(QStringLiteral("Counter"), devData)
                  ->Coder()
                  .AsString(QByteArray::fromHex("010203"), TEndian::Big),
              QStringLiteral("1, 2, 3"));
}

// The program's table, loaded from the sources the registry names.
class SymbolsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        QDir(FDir.path()).mkpath(QStringLiteral("Symbols"));
        // The build number is part of the file name, so only build 7 finds a list of its own here.
        QFile::copy(DataDir + QStringLiteral("/Target.sym"),
                    FDir.filePath(QStringLiteral("Symbols/Target 7.sym")));
        SetSources(FDir.path(), QString(), DataDir + QStringLiteral("/Types.xml"));
    }
    // Without this the next test would meet a singleton that already holds build 7, and
    // SetBuild(7) would not read its sources again.
    void TearDown() override { TSingleton<TSymbols>::InstanceFree(); }

    // Firmware is a folder to search, while symbols names a symbol list directly. The values take
    // effect at the next SetBuild that really loads, not at once.
    static void SetSources(const QString &firmware, const QString &symbols, const QString &types)
    {
        TRegistry reg;
        reg.SetRootKey(HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.OpenKey(ProductKey() + QStringLiteral("\\Debug"), true));
        reg.WriteString(QStringLiteral("Firmware"), firmware);
        reg.WriteString(QStringLiteral("Symbols"), symbols);
        reg.WriteString(QStringLiteral("Types"), types);
    }

    // Destroyed after TearDown, so the folder outlasts the singleton that read from it.
    QTemporaryDir FDir;
};

TEST_F(SymbolsTest, ABuildLoadsOnceAndBuildZeroLoadsNothing)
{
    TSymbols &symbols = TSymbols::Instance();
    symbols.SetBuild(0);
    EXPECT_EQ(symbols.Table()->Count(), 0u);
    symbols.SetBuild(7);
    const TSymbolTablePtr loaded = symbols.Table();
    TSymbolPtr foo;
    ASSERT_TRUE(symbols.FindByName(QStringLiteral("foo"), devMCU, foo));
    EXPECT_EQ(foo->Address(), 0xF780u);
    symbols.SetBuild(7);
    // The same table object, not merely an equal one, proves that the second call did not load
    // again.
    EXPECT_EQ(symbols.Table(), loaded);
    QStringList names;
    symbols.ToStrings(devRAM, names);
    EXPECT_EQ(names, (QStringList{"Block", "Block.F", "Block.M", "Long"}));
}

TEST_F(SymbolsTest, TheSymbolListFallsBackToTheOutputFolder)
{
    QDir(FDir.path()).mkpath(QStringLiteral("Output"));
    // The list holds a symbol that Target.sym lacks, so finding Other and missing Foo shows which
    // file was read.
    WriteFile(FDir, QStringLiteral("Output/Target.sym"), "F7C0 Other\n");
    TSymbols::Instance().SetBuild(8);
    TSymbolPtr symbol;
    EXPECT_TRUE(TSymbols::Instance().FindByName(QStringLiteral("Other"), devData, symbol));
    EXPECT_FALSE(TSymbols::Instance().FindByName(QStringLiteral("Foo"), devData, symbol));

    SetSources(FDir.path(), DataDir + QStringLiteral("/Target.sym"), QString());
    // A new build number is needed, since setting 8 again would keep the loaded table. Foo now
    // shows that the list named in the registry goes ahead of the one in the Output folder, which
    // is still there.
    TSymbols::Instance().SetBuild(9);
    EXPECT_TRUE(TSymbols::Instance().FindByName(QStringLiteral("Foo"), devData, symbol));
    EXPECT_FALSE(TSymbols::Instance().FindByName(QStringLiteral("Block"), devRAM, symbol));
}

TEST_F(SymbolsTest, HeldSymbolsOutliveAReload)
{
    TSymbols &symbols = TSymbols::Instance();
    symbols.SetBuild(7);
    TSymbolPtr block;
    ASSERT_TRUE(symbols.FindByName(QStringLiteral("Block.M"), devRAM, block));
    std::uint32_t offset = 0;
    // One-off symbols belong to no table but have to survive the reload just the same.
    const TSymbolPtr oneOff = symbols.GetSymbol(QStringLiteral("Long"), devRAM, 2, offset);
    symbols.SetBuild(1);
    // The old table lives on in its holders; the new one has its own symbols.
    EXPECT_EQ(block->Name(), QStringLiteral("Block.M"));
    EXPECT_EQ(block->Parent()->Name(), QStringLiteral("Block"));
    EXPECT_EQ(block->Coder().AsString(QByteArray::fromHex("fffe"), TEndian::Big), QStringLiteral("-2"));
    EXPECT_EQ(oneOff->Size(), 2u);
    TSymbolPtr again;
    ASSERT_TRUE(symbols.FindByName(QStringLiteral("Block.M"), devRAM, again));
    // The comparison is meaningful only because block is still held: its memory cannot have been
    // reused for the new symbol.
    EXPECT_NE(again, block);
    EXPECT_EQ(symbols.Build(), 1u);
}

TEST_F(SymbolsTest, ReloadsOnAnotherThreadLeaveReadersTheirSymbols)
{
    TSymbols &symbols = TSymbols::Instance();
    symbols.SetBuild(7);
    std::atomic<bool> done{false};
    std::thread reloader([&] {
        // Odd passes load 7 and even ones 8, so every pass really changes the build, and the last,
        // number 40, leaves 8.
        for (std::uint32_t build = 1; build <= 40; ++build)
            symbols.SetBuild(build % 2 ? 7 : 8);
        done = true;
    });
    int reads = 0;
    // The second condition forces at least one read even if the reloader finishes before this loop
    // starts.
    while (!done || reads == 0) {
        TSymbolPtr symbol;
        if (symbols.FindByName(QStringLiteral("Block.M"), devRAM, symbol)) {
            // Following the parent touches a second object of the same table, which must also stay
            // alive while only the symbol is held.
            EXPECT_EQ(symbol->Parent()->Address(), 0x100u);
            EXPECT_EQ(symbol->Coder().AsString(QByteArray::fromHex("0010"), TEndian::Big),
                      QStringLiteral("16"));
        }
        ++reads;
    }
    // Joining comes before the final check, and a thread still joinable at its destruction would
    // end the program.
    reloader.join();
    EXPECT_EQ(symbols.Build(), 8u);
}

TEST_F(SymbolsTest, AFailedLoadKeepsWhatWasReadAndReports)
{
    // The symbol list stays valid and only the description is missing, so loading fails halfway.
    SetSources(FDir.path(), QString(), QStringLiteral("NOSUCH"));
    TSymbols &symbols = TSymbols::Instance();
    EXPECT_EQ(Caught<ESymbols>([&] { symbols.SetBuild(7); }).message(),
              QStringLiteral("Ressource \"NOSUCH\" nicht gefunden"));
    // The build counts as set despite the exception, and the symbols of the list remain: Foo has
    // its 16 bytes from the distance to Counter.
    EXPECT_EQ(symbols.Build(), 7u);
    TSymbolPtr foo;
    EXPECT_TRUE(symbols.FindByName(QStringLiteral("Foo"), devData, foo));
    EXPECT_EQ(foo->Size(), 16u);
}

TEST_F(SymbolsTest, PointersAndAddressesNameTheSymbolsTheyPointAt)
{
    TSymbols::Instance().SetBuild(7);
    // Pointer coders get their names from the TSymbols singleton, so the build must be set
    // beforehand. An address inside an array names the element, 0xf791 being Counter[1]; one that
    // no symbol covers stays a number.
    const std::unique_ptr<TCoder> pointer = TCoder::Coder(dtPointer);
    EXPECT_EQ(pointer->AsString(QByteArray::fromHex("f790"), TEndian::Big), QStringLiteral("Counter"));
    EXPECT_EQ(pointer->AsString(QByteArray::fromHex("f791"), TEndian::Big), QStringLiteral("Counter[1]"));
    EXPECT_EQ(pointer->AsString(QByteArray::fromHex("f7ff"), TEndian::Big), QStringLiteral("0xf7ff"));
    // dtAddr reads four bytes and looks in RAM, where 0x102 is Block.M.
    const std::unique_ptr<TCoder> addr = TCoder::Coder(dtAddr);
    EXPECT_EQ(addr->AsString(QByteArray::fromHex("00000102"), TEndian::Big), QStringLiteral("Block.M"));
    // A coder with only a size shows every reading of the bytes: unsigned 63360, signed 63360 -
    // 65536 = -2176, the symbol at that address, the hexadecimal form and the two characters.
    TCoder raw(2);
    EXPECT_EQ(raw.AsString(QByteArray::fromHex("f780"), TEndian::Big),
              QStringLiteral("63360 (-2176) [Foo] 0xf780 ") + QChar(0xF7) + QChar(0x80));
}
} // namespace
