/*
 * Checks registry items, which tie a C++ variable to a named registry value, from refused
 * declarations through reading and writing to bit packing. The hive tests chain items with Item(),
 * give the chain to a TRegNode on Software\Items, run Read() or Write() and compare the stored
 * values through Dump(). Poke() changes a value through a separate TRegistry, which shows whether
 * a later write touched it. Items refer to the local variables they are given, so the variables
 * are declared before the node and must outlive it.
 */
#include "foundation/base/Global.h"
#include "foundation/registry/RegList.h"
#include "foundation/registry/RegNode.h"
#include "foundation/registry/tests/HiveDump.h"
#include "foundation/registry/tests/QtPrinters.h"
#include "foundation/registry/tests/TempHives.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAre;

namespace {

// The expected message for a refused enum item spells this type's qualified name, so renaming or
// moving the type changes that text.
enum TMode : quint8
{
    mdOff,
    mdOn,
    mdAuto,
};

// T is deduced from both data and dflt, so the two must have exactly the same type; a long double
// needs 0.0L, not 0. The result has the base type so that it can be passed on as next of another
// item.
template <class T>
std::unique_ptr<TRegItem<>> Item(const QString &name, T &data, const T &dflt, TRegFlags flags = {},
                                 std::unique_ptr<TRegItem<>> next = {})
{
    return std::make_unique<TRegItem<T>>(name, data, dflt, flags, std::move(next));
}

// Returns an empty string when nothing is thrown, so a faulty declaration that gets accepted fails
// the comparison with its message. Exceptions not derived from Exception pass through.
QString CreationError(const std::function<void()> &create)
{
    try {
        create();
    } catch (const Exception &e) {
        return e.message();
    }
    return QString();
}

class RegItemTest : public testing::Test
{
protected:
    // Sets a value behind the tree's back.
    void Poke(const QString &name, qint32 value)
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\Items"), true));
        reg.WriteInteger(name, value);
    }
    // The first line of a dump is the key itself, which mid(1) drops. The values come sorted by
    // name, not in the order of the chain.
    QStringList Dump() { return DumpHive(HKEY_CURRENT_USER, QStringLiteral("Software\\Items")).mid(1); }

    // GoogleTest builds a new fixture for each test, so no values carry over; the exact dumps
    // below depend on that.
    TempHives hives;
};

TEST_F(RegItemTest, DeclarationFaultsAreRefusedWhenTheItemIsCreated)
{
    bool flag = false;
    QString text;
    TMode mode = mdOff;
    QStringList lines;
    // Each lambda only constructs an item, without a node, so the message has to come from the
    // constructor. The rows cover a flag that items may not have, storage flags that exclude each
    // other, flags that do not fit the variable's type, and a list name without an index
    // placeholder.
    const struct
    {
        std::function<void()> create;
        const char *message;
    } cases[] = {
        {[&] { Item(QStringLiteral("Dual"), flag, false, rfSetDual); },
         "Flags bei Item (Dual) nicht erlaubt"},
        {[&] {
             Item(QStringLiteral("B"), flag, false, {rfAsExtra, rfAsString});
         },
         "invalid Flags"},
        {[&] {
             Item(QStringLiteral("B"), flag, false, {rfAsString, rfAsBinary});
         },
         "invalid Flags"},
        {[&] { Item(QStringLiteral("S"), text, QString(), rfAsBinary); },
         "Invalid Item-Type (QString) for Registry"},
        {[&] { Item(QStringLiteral("M"), mode, mdOff, rfAsExtra); },
         "Invalid Item-Type ({anonymous}::TMode) for Registry"},
        {[&] { TRegStrings(QStringLiteral("Name"), lines, {}); },
         "Im Bezeichner für \"Name\" fehlt ein Platzhalter für den Index"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CreationError(c.create), QString::fromUtf8(c.message));
    // A refused item frees the chain it was given.
    EXPECT_THROW(
        Item(QStringLiteral("X"), flag, false, rfDefHKLM, Item(QStringLiteral("Y"), text, QString())),
        ERegistry);
}

TEST_F(RegItemTest, StorageKindsFollowTheFlags)
{
    bool extra = true;
    QString text = QStringLiteral("x");
    qint32 number = 42;
    // The flag decides the stored form: a bool with rfAsExtra becomes the string yes, and 42 with
    // rfAsString becomes the string 42 instead of a dword.
    TRegNode node(HKEY_CURRENT_USER, QStringLiteral("Software\\Items"), {},
                  Item(QStringLiteral("Extra"), extra, false, rfAsExtra,
                       Item(QStringLiteral("Text"), text, QString(), rfAsString,
                            Item(QStringLiteral("Number"), number, 0, rfAsString))));
    node.Write();
    EXPECT_THAT(Dump(), ElementsAre(QStringLiteral("Software\\Items:Extra=sz:yes"),
                                    QStringLiteral("Software\\Items:Number=sz:42"),
                                    QStringLiteral("Software\\Items:Text=sz:x")));
}

TEST_F(RegItemTest, ReadingAppliesDefaultsUnlessNoDefault)
{
    qint32 plain = 5, kept = 5, stored = 0;
    QString standard = QStringLiteral("old");
    TRegNode node(HKEY_CURRENT_USER, QStringLiteral("Software\\Items"), {},
                  Item(QStringLiteral("Plain"), plain, 1, {},
                       Item(QStringLiteral("Kept"), kept, 1, rfNoDefault,
                            Item(QStringLiteral("Stored"), stored, 1, {},
                                 Item(QString(), standard, QStringLiteral("none"))))));
    // Only this value exists before the read. Of the absent ones, Plain goes from 5 to its default
    // 1, Kept stays 5 because of rfNoDefault, and the unnamed item takes "none".
    Poke(QStringLiteral("Stored"), 9);
    node.Read();
    EXPECT_EQ(plain, 1);
    EXPECT_EQ(kept, 5);
    EXPECT_EQ(stored, 9);
    EXPECT_EQ(standard, QStringLiteral("none"));

    // An item with an empty name is bound to the key's default value, which the dump shows as @.
    standard = QStringLiteral("/opt/morvellant");
    node.Write();
    EXPECT_THAT(Dump(), testing::Contains(QStringLiteral("Software\\Items:@=sz:/opt/morvellant")));
}

TEST_F(RegItemTest, CurrencyStringsOfEveryKindAndExtendedFloatsBindToItems)
{
    // The count is in ten-thousandths, so 123456 is stored as 12.3456.
    TCurrency price = TCurrency::FromCount(123456);
    string64 place(QStringLiteral("Halle 3"));
    // \337 is ß as a single Latin-1 byte. An octal escape ends after three digits, while a
    // hexadecimal one would swallow the e that follows.
    std::string plain("Stra\337e");
    std::wstring wide(L"Tür");
    long double extended = 0.1L;
    TRegNode node(HKEY_CURRENT_USER, QStringLiteral("Software\\Items"), {},
                  Item(QStringLiteral("Preis"), price, TCurrency(), {},
                       Item(QStringLiteral("Ort"), place, string64(), {},
                            Item(QStringLiteral("Strasse"), plain, std::string(), rfAsString,
                                 Item(QStringLiteral("Tuer"), wide, std::wstring(), {},
                                      Item(QStringLiteral("Genau"), extended, 0.0L))))));
    node.Write();
    EXPECT_THAT(Dump(), ElementsAre(QStringLiteral("Software\\Items:Genau=sz:0.1"),
                                    QStringLiteral("Software\\Items:Ort=sz:Halle 3"),
                                    QStringLiteral("Software\\Items:Preis=sz:12.3456"),
                                    QString::fromUtf8("Software\\Items:Strasse=sz:Straße"),
                                    QString::fromUtf8("Software\\Items:Tuer=sz:Tür")));

    // Without this reset, the checks after Read() would pass on values still in the variables.
    node.Default();
    EXPECT_EQ(price, TCurrency());
    EXPECT_EQ(plain, std::string());
    node.Read();
    EXPECT_EQ(price, TCurrency::FromCount(123456));
    EXPECT_EQ(place.ToString(), QStringLiteral("Halle 3"));
    EXPECT_EQ(plain, "Stra\337e");
    EXPECT_EQ(wide, L"Tür");
    EXPECT_EQ(extended, 0.1L);
}

TEST_F(RegItemTest, AnUnchangedItemIsNotWrittenAgainOnTheHomeRoot)
{
    qint32 value = 0;
    TRegNode node(HKEY_CURRENT_USER, QStringLiteral("Software\\Items"), {},
                  Item(QStringLiteral("Value"), value, 0));
    node.Read();
    value = 7;
    node.Write();
    Poke(QStringLiteral("Value"), 99); // a second write must leave this alone
    node.Write();
    EXPECT_THAT(Dump(), ElementsAre(QStringLiteral("Software\\Items:Value=dword:99")));
    // 8 differs from the 7 written last, so the item is stored and the 99 is lost. The item
    // compares with what it last exchanged, not with what the hive holds now.
    value = 8;
    node.Write();
    EXPECT_THAT(Dump(), ElementsAre(QStringLiteral("Software\\Items:Value=dword:8")));
}

TEST_F(RegItemTest, ExistOnlyAndWriteEver)
{
    qint32 exist = 1, ever = 0;
    TRegNode node(HKEY_CURRENT_USER, QStringLiteral("Software\\Items"), {},
                  Item(QStringLiteral("Exist"), exist, 0, rfExistOnly,
                       Item(QStringLiteral("Ever"), ever, 0, rfWriteEver)));
    // Exist is skipped although 1 differs from its default, because the hive has no such value
    // yet. Ever is stored although it equals its default.
    node.Write();
    EXPECT_THAT(Dump(), ElementsAre(QStringLiteral("Software\\Items:Ever=dword:0")));
    // Now that Exist is present, the next write replaces its 0 with 1. Ever has not changed in
    // memory, yet rfWriteEver puts 0 over the 5.
    Poke(QStringLiteral("Exist"), 0);
    Poke(QStringLiteral("Ever"), 5);
    node.Write();
    EXPECT_THAT(Dump(), ElementsAre(QStringLiteral("Software\\Items:Ever=dword:0"),
                                    QStringLiteral("Software\\Items:Exist=dword:1")));
}

TEST_F(RegItemTest, CleanFreesOnlyTheMarkedItems)
{
    qint32 a = 0, b = 0, c = 0, d = 0;
    TRegNode node(HKEY_CURRENT_USER, QStringLiteral("Software\\Items"), {},
                  Item(QStringLiteral("A"), a, 0, {},
                       Item(QStringLiteral("B"), b, 0, {},
                            Item(QStringLiteral("C"), c, 0, {}, Item(QStringLiteral("D"), d, 0)))));
    node.Items()->Remove();                 // the first
    // Remove() only marks an item. A is still linked here, so two steps from it still lead to C.
    node.Items()->Next()->Next()->Remove(); // the third
    EXPECT_FALSE(node.Clean());
    ASSERT_NE(node.Items(), nullptr);
    EXPECT_EQ(node.Items()->Name(), QStringLiteral("B"));
    ASSERT_NE(node.Items()->Next(), nullptr);
    EXPECT_EQ(node.Items()->Next()->Name(), QStringLiteral("D"));
    EXPECT_EQ(node.Items()->Next()->Next(), nullptr);
    // B has moved up to the head of the chain and must still know its node.
    EXPECT_EQ(node.Items()->Owner(), &node);
}

TEST_F(RegItemTest, BitsOfTheBoundVariables)
{
    bool flag = true;
    quint8 byte = 0xA5;
    qint32 number = -2;
    double real = 1.5;
    TRegItem<bool> flagItem(QStringLiteral("f"), flag, false, {});
    TRegItem<quint8> byteItem(QStringLiteral("b"), byte, 0, {});
    TRegItem<qint32> numberItem(QStringLiteral("n"), number, 0, {});
    TRegItem<double> realItem(QStringLiteral("r"), real, 0, {});
    EXPECT_EQ(flagItem.BitSize(), 1);
    EXPECT_EQ(byteItem.BitSize(), 8);
    EXPECT_EQ(numberItem.BitSize(), 32);
    EXPECT_EQ(realItem.BitSize(), 64);

    QBitArray bits;
    int position = 0;
    // PackBits() grows the empty array and moves position on by each item's size: 1 + 8 + 32 = 41.
    for (TRegItem<> *item : std::initializer_list<TRegItem<> *>{&flagItem, &byteItem, &numberItem})
        item->PackBits(bits, position);
    EXPECT_EQ(position, 41);
    flag = false;
    byte = 0;
    number = 0;
    // Unpacking has to start at 0 and take the items in the same order, since position alone tells
    // which bits belong to which item.
    position = 0;
    for (TRegItem<> *item : std::initializer_list<TRegItem<> *>{&flagItem, &byteItem, &numberItem})
        item->UnpackBits(bits, position);
    EXPECT_TRUE(flag);
    EXPECT_EQ(byte, 0xA5);
    EXPECT_EQ(number, -2);
}

TEST_F(RegItemTest, IndexNamesAreFormattedWithTheirPlaceholderOnly)
{
    // The placeholder follows printf rules: %.2d pads 3 to 03 and %3d pads 7 with two blanks.
    // Other percent signs stay as they are, and a name without a placeholder comes back unchanged.
    EXPECT_EQ(FormatIndexName(QStringLiteral("Punkt%d"), 3), QStringLiteral("Punkt3"));
    EXPECT_EQ(FormatIndexName(QStringLiteral("N%.2d-x"), 3), QStringLiteral("N03-x"));
    EXPECT_EQ(FormatIndexName(QStringLiteral("%3d%s"), 7), QStringLiteral("  7%s"));
    EXPECT_EQ(FormatIndexName(QStringLiteral("100%"), 7), QStringLiteral("100%"));
    EXPECT_NO_THROW(TRegItem<>::CheckIndexName(QStringLiteral("Info%d")));
}

} // namespace
