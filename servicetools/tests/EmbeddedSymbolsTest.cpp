/*
 * Checks the symbol description embedded in the program as the resource SYMBOLS: record sizes,
 * symbol addresses, build-dependent entries and the text made from raw bytes. Firmware() builds a
 * fresh table for a firmware build, and Symbol() turns a failed lookup into an exception that
 * names the symbol. The tests then compare lookups by name, by address and by parameter with
 * literal expectations, so a changed layout in the description shows up here as a wrong number. No
 * state is shared between tests.
 */
#include "servicetools/Debugger.SymbolReader.h"
#include "servicetools/Debugger.Symbols.h"

#include "box/protocol/Sensor.Intern.h"

#include <gtest/gtest.h>

namespace {
// The embedded description with the MCU symbols of a small symbol list, loaded for build.
std::shared_ptr<TSymbolTable> Firmware(std::uint32_t build)
{
    // The build has to be known before reading, because it decides which entries of the
    // description apply.
    auto table = std::make_shared<TSymbolTable>(build);
    TSymbolReader reader(*table);
    // The symbol list comes first: the description only adds types to MCU symbols that are already
    // in the table and passes over the others.
    reader.ReadSymbolList(QStringLiteral(MORV_TEST_DATA "/Firmware.sym"));
    reader.ReadDescription(QStringLiteral("SYMBOLS"));
    return table;
}

// The result refers to an object owned by the table, so the table must outlive it. Throwing ends
// the test with the missing name instead of dereferencing a null pointer.
const TSymbol &Symbol(const TSymbolTable &table, const char *name, TSymbDevice device)
{
    const TSymbol *symbol = table.FindByName(QString::fromUtf8(name), device);
    if (!symbol)
        throw std::runtime_error(std::string("no symbol ") + name);
    return *symbol;
}

TEST(EmbeddedSymbolsTest, RecordsHaveTheirDeclaredSizes)
{
    const auto table = Firmware(70);
    // The sizes depend on each other: Toc is 256 entries of TocEntry, 256 * 56 = 14336. A change
    // to an inner record therefore has to be carried through to the records that contain it.
    const std::pair<const char *, unsigned> sizes[] = {
        {"Head", 6},    {"Id", 6},      {"Date", 4},     {"Clock", 8},      {"Point", 4},     {"Cal", 19},
        {"SysPar", 54}, {"Sensor", 74}, {"MeasId", 2},   {"Result", 14},    {"TocEntry", 56}, {"Toc", 14336},
        {"Record", 24}, {"Koeff", 8},   {"BlueAddr", 6}, {"MessKonfig", 4}, {"Monitor", 10},
    };
    for (const auto &[name, size] : sizes) {
        const TStruct *record = table->Structs().Find(QString::fromLatin1(name));
        ASSERT_NE(record, nullptr) << name;
        EXPECT_EQ(record->Size(), size) << name;
    }
    // Comparing the counts makes the list above exhaustive, so a record added to the description
    // must be added there too.
    EXPECT_EQ(table->Structs().Count(), std::size(sizes));
    EXPECT_EQ(table->Enums().Count(), 8u);
    EXPECT_EQ(table->Enums().Find(QStringLiteral("Reihung"))->AsString(6), QStringLiteral("Fünffach"));
}

TEST(EmbeddedSymbolsTest, DevicesHoldTheirSymbolsByAddress)
{
    const auto table = Firmware(70);
    // The RAM rows adjoin: KeyWord ends at 2 + 14 = 16 where TocIndex starts, and Toc ends at 24 +
    // 14336 = 14360 where Data starts. Configuration addresses are parameter * 65536 + index *
    // 256, so parameter 1 with index 2 lies at 66048. Data and DataEnd have size 0 and mark a
    // place only.
    const std::tuple<TSymbDevice, std::uint32_t, const char *, unsigned> cases[] = {
        {devRAM, 2, "KeyWord", 14},
        {devRAM, 16, "TocIndex", 2},
        {devRAM, 24, "Toc", 14336},
        {devRAM, 14360, "Data", 0},
        {devRAM, 524288, "DataEnd", 0},
        {devROM, 0, "SysPar", 54},
        {devROM, 54, "Sensor", 74},
        {devSensor, 256, "Sensor", 74},
        {devConfig, 1 * 65536 + 2 * 256, "Speicherindex 1", 1},
        {devConfig, 8 * 65536, "Anzahl der Messungen", 4},
        {devConf3, 3 * 65536, "Bluetooth Address", 6},
        {devConf3, 4 * 65536, "Bluetooth Name", 10},
        {devPorts, 0x23, "SuspCharge", 1},
        {devPorts, 0x94, "DMS-On", 1},
        {devData, 0xF780, "SysPar", 54},
    };
    for (const auto &[device, address, name, size] : cases) {
        const TSymbol *symbol = table->FindByAddr(address, device);
        ASSERT_NE(symbol, nullptr) << name;
        EXPECT_EQ(symbol->Name(), QString::fromUtf8(name));
        EXPECT_EQ(symbol->Size(), size) << name;
    }
    // The box address carries a memory code instead of the symbol device: devSensor becomes dvROM
    // and devConfig dvMCU, while address and size pass through unchanged.
    TAdresse adresse;
    Symbol(*table, "Sensor", devSensor).BoxAddress(adresse);
    EXPECT_EQ(adresse, (TAdresse{dvROM, 256, 74}));
    Symbol(*table, "Speicherindex 1", devConfig).BoxAddress(adresse);
    EXPECT_EQ(adresse, (TAdresse{dvMCU, 1 * 65536 + 2 * 256, 1}));
}

TEST(EmbeddedSymbolsTest, ConfigurationParametersAreFoundByParameterAndIndex)
{
    const auto table = Firmware(70);
    // GetSymbol takes the offset by reference and may rewrite it, hence a variable rather than a
    // literal 0.
    std::uint32_t offset = 0;
    EXPECT_EQ(table->GetSymbol(QStringLiteral("1:2"), devConfig, 0, offset)->Name(),
              QStringLiteral("Speicherindex 1"));
    // No entry exists for parameter 9 with index 9, so the request is answered by a TDynSymbol
    // made for it and named after the request, not by null.
    const TSymbolPtr oneOff = table->GetSymbol(QStringLiteral("9:9"), devConfig, 0, offset);
    EXPECT_EQ(oneOff->Name(), QStringLiteral("9:9"));
    EXPECT_NE(dynamic_cast<const TDynSymbol *>(oneOff.get()), nullptr);
}

TEST(EmbeddedSymbolsTest, TheTableOfContentsHas256EntriesOf56Bytes)
{
    const auto table = Firmware(70);
    // Indices are padded with zeros to the width of the highest one, so 256 entries give Toc[000]
    // to Toc[255], while a three-element array has single digits. The last entry starts at 24 +
    // 255 * 56 = 14304.
    const std::tuple<const char *, std::uint32_t, unsigned> cases[] = {
        {"Toc[000]", 24, 56},
        {"Toc[001]", 80, 56},
        {"Toc[255]", 24 + 255 * 56, 56},
        {"Toc[000].SensId.SN", 24 + 8, 2},
        {"Toc[000].Clock.Ticks", 24 + 23, 1},
        {"Toc[000].Data", 24 + 24, 4},
        {"Toc[000].Result.MaxForce", 24 + 40, 2},
        {"Toc[255].Stiffness", 24 + 255 * 56 + 54, 2},
    };
    for (const auto &[name, address, size] : cases) {
        const TSymbol &symbol = Symbol(*table, name, devRAM);
        EXPECT_EQ(symbol.Address(), address) << name;
        EXPECT_EQ(symbol.Size(), size) << name;
    }
    // The last entry must end exactly where Data begins: 14304 + 56 = 14360.
    EXPECT_EQ(Symbol(*table, "Toc[255]", devRAM).Address() + 56, Symbol(*table, "Data", devRAM).Address());
    EXPECT_EQ(table->FindByName(QStringLiteral("Toc[256]"), devRAM), nullptr);
}

TEST(EmbeddedSymbolsTest, MembersOfRecordsAndArraysLieWhereTheirRecordsSay)
{
    const auto table = Firmware(70);
    // Nested offsets add up: Sensor at 54 in ROM, Cal 12 bytes into it and the element 8 bytes
    // into that give 74. The same record at 256 in devSensor gives 276.
    const TSymbol &force = Symbol(*table, "Sensor.Cal.Cal[2].F", devROM);
    EXPECT_EQ(force.Address(), 54u + 12 + 8);
    EXPECT_EQ(force.DataType(), dtNewton);
    EXPECT_EQ(Symbol(*table, "Sensor.Cal.Cal[2].F", devSensor).Address(), 256u + 12 + 8);

    // The array as a whole has no data type of its own; only its elements are dtSingle, 3 * 4 = 12
    // bytes together.
    const TSymbol &d2 = Symbol(*table, "D2", devData);
    EXPECT_EQ(d2.Size(), 12u);
    EXPECT_EQ(d2.DataType(), dtNone);
    for (std::uint32_t k = 0; k < 3; ++k) {
        const TSymbol &element =
            Symbol(*table, QStringLiteral("D2[%1]").arg(k).toUtf8().constData(), devData);
        EXPECT_EQ(element.Address(), 0xF805 + 4 * k);
        EXPECT_EQ(element.DataType(), dtSingle);
    }
    EXPECT_EQ(Symbol(*table, "C[3].d", devData).Address(), 0xF811u + 3 * 8 + 6);
    // Monitor exists as a record type of 10 bytes, but a type alone must not produce a symbol.
    EXPECT_EQ(table->FindByName(QStringLiteral("Monitor"), devData), nullptr);
}

TEST(EmbeddedSymbolsTest, EntriesHoldFromTheirBuildOn)
{
    struct TCase
    {
        std::uint32_t Build;
        bool Vorlast;
        TDataType Messwert; // dtNone: absent
        bool Akku;
        const char *AppState;
        bool Speicherindex4;
    };
    // The rows sit at the builds where something changes: 58 and 59 enclose the arrival of
    // Vorlast, and at 63 the type of Messwert Ausgabe turns from dtBool to dtByte.
    const TCase cases[] = {
        {58, false, dtNone, false, "AppState", false}, {59, true, dtBool, false, "AppState", false},
        {62, true, dtBool, true, "AppState-2", false}, {63, true, dtByte, true, "AppState-2", false},
        {67, true, dtByte, true, "AppState-2", true},
    };
    for (const TCase &c : cases) {
        const auto table = Firmware(c.Build);
        EXPECT_EQ(table->FindByName(QStringLiteral("Vorlast"), devConfig) != nullptr, c.Vorlast) << c.Build;
        const TSymbol *messwert = table->FindByName(QStringLiteral("Messwert Ausgabe"), devConfig);
        EXPECT_EQ(messwert ? messwert->DataType() : dtNone, c.Messwert) << c.Build;
        EXPECT_EQ(table->FindByName(QStringLiteral("Spannungsmonitor INC"), devConfig) != nullptr, c.Akku)
            << c.Build;
        EXPECT_EQ(Symbol(*table, "AppState", devData).TypeDef()->Name(), QString::fromLatin1(c.AppState))
            << c.Build;
        EXPECT_EQ(table->FindByName(QStringLiteral("Speicherindex 4"), devConfig) != nullptr,
                  c.Speicherindex4)
            << c.Build;
    }
    // Each device has its own entries: at build 58 Vorlast is missing from devConfig but present
    // in devConf3.
    const auto table = Firmware(58);
    EXPECT_EQ(Symbol(*table, "Vorlast", devConf3).DataType(), dtNewton);
}

TEST(EmbeddedSymbolsTest, SymbolsReadTheirValuesInText)
{
    const auto table = Firmware(70);
    struct TCase
    {
        // Read as UTF-8 by Symbol(), which the umlaut in one of the names needs.
        const char *Name;
        TSymbDevice Device;
        QByteArray Values;
        TEndian Endian;
        QString Text;
    };
    // Forces count in sixteenths of a newton: 0x0190 = 400 gives 25 N, and f0ff read little-endian
    // is 0xFFF0 = -16, hence -1 N. Data has no size, so it dumps whatever bytes it is given. The
    // explicit length 10 keeps the zero bytes of the Bluetooth name, which would otherwise end the
    // array. In the last row 0xc8 matches no enum value, and the bytes run out before the record
    // does, which shows as <kein Wert>.
    const TCase cases[] = {
        {"Federsteifigkeit", devConfig, QByteArray::fromHex("0190"), TEndian::Big, QStringLiteral("25 N")},
        {"Federsteifigkeit", devConfig, QByteArray::fromHex("f0ff"), TEndian::Little, QStringLiteral("-1 N")},
        {"Kalibrierdatum", devConf3, QByteArray::fromHex("1f0c07e8"), TEndian::Big,
         QStringLiteral("31.12.2024")},
        {"Anzahl der Messungen", devConfig, QByteArray::fromHex("01020304"), TEndian::Big,
         QStringLiteral("16909060")},
        {"Anzahl der Messungen", devConfig, QByteArray::fromHex("01020304"), TEndian::Little,
         QStringLiteral("67305985")},
        {"Data", devRAM, QByteArray::fromHex("41007f"), TEndian::Big, QStringLiteral("[41 00 7F] \"A..\"")},
        {"Bluetooth Address", devConf3, QByteArray::fromHex("0a1b2c3d4e5f"), TEndian::Big,
         QStringLiteral("0A, 1B, 2C, 3D, 4E, 5F")},
        {"Bluetooth Name", devConf3, QByteArray("Box 7\0\0\0\0\0", 10), TEndian::Big,
         QStringLiteral("\"Box 7.....\"")},
        {"Stützstelle 1", devConf3, QByteArray::fromHex("0190fffe"), TEndian::Big,
         QStringLiteral("25 N; -2")},
        {"Datenrate", devConf3, QByteArray::fromHex("09"), TEndian::Big, QStringLiteral("1000")},
        {"Messindex", devConfig, QByteArray::fromHex("0302"), TEndian::Big, QStringLiteral("3; 2")},
        {"Toc[000].Result", devRAM, QByteArray::fromHex("02c80100ffe00100"), TEndian::Big,
         QStringLiteral("Good; <unbekannt>; 1; 0; -2 N; 16 N; <kein Wert>")},
    };
    for (const TCase &c : cases)
        EXPECT_EQ(Symbol(*table, c.Name, c.Device).Coder().AsString(c.Values, c.Endian), c.Text) << c.Name;
}
} // namespace
