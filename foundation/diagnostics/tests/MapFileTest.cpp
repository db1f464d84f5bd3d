/*
 * Tests reading a map file into a TMap and finding the module, symbol and source line of an
 * address in it. Load runs a TMapFile over the sample map and hands back the finished map and, on
 * request, the faults met on the way. The tests then either compare the stored segments, modules,
 * symbols and line numbers or send addresses through MapAddress. Binding, which splits dotted
 * names into owner and member, is on unless an option turns it off, and it changes both the names
 * and the number of symbols.
 */
#include "foundation/diagnostics/MapFile.h"

#include "foundation/base/Exceptions.h"

#include <gtest/gtest.h>

namespace {

// Every test but the last reads this file, so an edit to it can shift the line numbers, indexes
// and addresses expected below.
const QString SampleMap = QStringLiteral(MORV_TEST_DATA "/Sample.map");

// The map is handed over as a unique_ptr and outlives the local reader. A caller that passes no
// errors pointer does not learn of faults in the content.
std::unique_ptr<TMap> Load(TMapFile::TOptions options, TMapFile::TErrors *errors = nullptr)
{
    TMapFile reader(options);
    reader.Load(SampleMap);
    if (errors)
        *errors = reader.TakeErrors();
    return reader.TakeMap();
}

} // namespace

TEST(MapFile, ReadsSegmentsModulesSymbolsAndLines)
{
    const auto map = Load({});
    EXPECT_EQ(map->Name(), QStringLiteral("Sample"));
    ASSERT_EQ(map->Segments().size(), 1u);
    const TMapSegment &text = map->Segments()[0];
    EXPECT_EQ(text.Ident, QStringLiteral(".text"));
    EXPECT_EQ(text.Name, QStringLiteral("CODE"));
    EXPECT_EQ(text.Addr, 0x1000u);
    ASSERT_EQ(text.Modules.size(), 2u);
    EXPECT_EQ(text.Modules[1].Name, QStringLiteral("Second"));
    // Counted from the segment's start: the module begins at 0x1000 + 0x200 = 0x1200, as the
    // address lookups below confirm.
    EXPECT_EQ(text.Modules[1].Addr, 0x200u);

    const TModule &unit = text.Modules[0];
    // "Unit..TFoo" is a class; "Unit.TFoo.Bar" becomes the member Bar of it; the C++ name with
    // blanks is kept whole.
    EXPECT_EQ(unit.Symbols[1].Name, QStringLiteral("TFoo"));
    EXPECT_EQ(unit.Symbols[1].Typ, stClass);
    EXPECT_EQ(unit.Symbols[2].Name, QStringLiteral("Bar"));
    EXPECT_EQ(unit.Symbols[2].Typ, stMember);
    // Bind is the index of the owner in the same Symbols list, here TFoo at 1; -1 means no owner.
    EXPECT_EQ(unit.Symbols[2].Bind, 1);
    EXPECT_EQ(unit.Symbols[3].Name, QStringLiteral("operator new(unsigned long)"));
    // Only the line numbers of the block's own module that fit 16 bits are stored.
    ASSERT_EQ(unit.Numbers.size(), 3u);
    EXPECT_EQ(unit.Numbers[1].Value, 20u);
    EXPECT_EQ(unit.Numbers[1].Addr, 0x90u);
    EXPECT_TRUE(text.Modules[1].Numbers.empty());
}

TEST(MapFile, FaultsOfTheContentAreCollectedWithTheirLines)
{
    TMapFile::TErrors errors;
    // Faults in the content do not stop the reading: the same file still gives the map that the
    // other tests use.
    Load({}, &errors);
    QStringList texts;
    for (const auto &error : errors)
        texts << QStringLiteral("%1: %2").arg(error.LineNr).arg(error.ErrorText());
    const QStringList expected = {
        QStringLiteral("8: Segment-ID 2 nicht gefunden"),
        QStringLiteral("20: Symbol \"Other.Thing\" gehört nicht zum Modul \"Unit\""),
        QStringLiteral("25: Modul für Adresse 900 gibt es im CODE-Segment nicht"),
        QStringLiteral("26: Segment-ID 3 nicht gefunden"),
        QStringLiteral("30: Zeilen-Nummer 70000 in Modul \"Unit\" ist größer als 65535"),
        QStringLiteral(
            "30: Adresse der Zeilen-Nummer 5 für Modul \"Unit\" liegt in Modul \"Second\"\r\nUnit.cpp"),
        QStringLiteral("33: Modul Missing gibt es im .text-Segment nicht"),
    };
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(errors[1].Line.trimmed(), QStringLiteral("0001:00000000000000C0       Other.Thing"));
}

TEST(MapFile, MapAddressFindsModuleSymbolAndLine)
{
    const auto map = Load({});
    TMap::TResult result;
    ASSERT_TRUE(map->MapAddress(0x1000 + 0x95, result));
    EXPECT_EQ(result.Segment, QStringLiteral("CODE"));
    EXPECT_EQ(result.Module, QStringLiteral("Unit"));
    // The symbol is stored as plain "Bar"; the lookup puts the owner's name back in front.
    EXPECT_EQ(result.Symbol, QStringLiteral("TFoo.Bar"));
    EXPECT_EQ(result.SymbType, stMember);
    EXPECT_EQ(result.SymbOffs, 0x15u);
    EXPECT_EQ(result.SymbAddr, 0x95u);
    EXPECT_EQ(result.Number, 20u);
    EXPECT_EQ(result.NumOffs, 5u);

    // Inside a module before its first symbol and line: the module alone.
    ASSERT_TRUE(map->MapAddress(0x1000 + 0x5, result));
    EXPECT_EQ(result.Module, QStringLiteral("Unit"));
    EXPECT_TRUE(result.Symbol.isEmpty());
    // 0 stands for no line found.
    EXPECT_EQ(result.Number, 0u);

    // The last byte of a module still belongs to it, the next one to the next module.
    ASSERT_TRUE(map->MapAddress(0x1000 + 0x1FF, result));
    EXPECT_EQ(result.Module, QStringLiteral("Unit"));
    ASSERT_TRUE(map->MapAddress(0x1000 + 0x200, result));
    EXPECT_EQ(result.Module, QStringLiteral("Second"));

    // Outside every module of the segment, and outside the segment.
    EXPECT_FALSE(map->MapAddress(0x1000 + 0x300, result));
    EXPECT_FALSE(map->MapAddress(0x800, result));
    // The same result object held "Second" from an earlier hit, so a failed lookup must clear it.
    EXPECT_TRUE(result.Module.isEmpty());
    // The low 32 bits equal the segment's start, 0x1000; a comparison cut to 32 bits would wrongly
    // find a hit.
    EXPECT_FALSE(map->MapAddress(0xFFFFFFFF00001000ull, result));
}

TEST(MapFile, WithoutBindingMemberNamesStayWhole)
{
    const auto map = Load({.NoBinding = true});
    const TModule &unit = map->Segments()[0].Modules[0];
    EXPECT_EQ(unit.Symbols[2].Name, QStringLiteral("TFoo.Bar"));
    EXPECT_EQ(unit.Symbols[2].Bind, -1);
    EXPECT_EQ(unit.Symbols[2].Typ, stGlobal);
    // Two fewer than with binding, which appends the owners TOuter and TInner.
    EXPECT_EQ(unit.Symbols.size(), 5u);
    EXPECT_EQ(unit.Symbols[4].Name, QStringLiteral("TOuter.TInner.Run"));
}

TEST(MapFile, BindingMakesTheMissingOwnerTypesThatNoAddressHits)
{
    const auto map = Load({});
    const TModule &unit = map->Segments()[0].Modules[0];
    // Run, then the two owner types appended behind every real symbol.
    ASSERT_EQ(unit.Symbols.size(), 7u);
    EXPECT_EQ(unit.Symbols[5].Name, QStringLiteral("TOuter"));
    EXPECT_EQ(unit.Symbols[5].Typ, stType);
    EXPECT_EQ(unit.Symbols[6].Name, QStringLiteral("TInner"));
    // The owners form a chain of indexes: Run at 4 points to 6, TInner, which points to 5, TOuter.
    // Following it gives "TOuter.TInner.Run".
    EXPECT_EQ(unit.Symbols[6].Bind, 5);
    EXPECT_EQ(unit.Symbols[4].Bind, 6);

    TMap::TResult result;
    ASSERT_TRUE(map->MapAddress(0x1000 + 0x1FF, result));
    EXPECT_EQ(result.Symbol, QStringLiteral("TOuter.TInner.Run"));
    EXPECT_EQ(result.SymbOffs, 0x7Fu);
    EXPECT_EQ(result.Number, 30u);
    EXPECT_EQ(result.NumOffs, 0xEFu);
}

TEST(MapFile, EqualNamesShareOneStringAndTheTableIsKeptOnlyWhenAsked)
{
    EXPECT_EQ(Load({})->Names(), nullptr);
    const auto map = Load({.HoldUnique = true});
    ASSERT_NE(map->Names(), nullptr);
    const auto &modules = map->Segments()[0].Modules;
    const QString &first = modules[0].Symbols[0].Name;
    const QString &second = modules[1].Symbols[1].Name;
    ASSERT_EQ(first, QStringLiteral("Start"));
    ASSERT_EQ(second, QStringLiteral("Start"));
    // Compares the string buffers, not the characters, so two separately stored copies of "Start"
    // would fail here.
    EXPECT_TRUE(first.isSharedWith(second));
}

TEST(MapFile, AFileThatCannotBeReadRaises)
{
    TMapFile reader;
    // Unlike faults in the content, which are collected, a file that cannot be opened ends the
    // reading with an exception.
    EXPECT_THROW(reader.Load(QStringLiteral(MORV_TEST_DATA "/NoSuch.map")), EReadError);
}
