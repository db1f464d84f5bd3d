/*
 * Tests the items that bind a whole list to numbered registry values such as Name0 and Name1:
 * TRegStrings for a QStringList and TRegArray for fixed and growing arrays. The tests put such an
 * item into a node made by Tree(), write or read it, and compare the bound variable or the output
 * of Dump() with what is expected. PokeString() changes single values through another registry
 * object, which makes a skipped write distinguishable from a repeated one.
 */
#include "foundation/registry/RegList.h"
#include "foundation/registry/RegNode.h"
#include "foundation/registry/tests/HiveDump.h"
#include "foundation/registry/tests/QtPrinters.h"
#include "foundation/registry/tests/TempHives.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAre;

namespace {

const QString Key = QStringLiteral("Software\\List");

class RegListTest : public testing::Test
{
protected:
    // Leaves out the first line of the dump, which stands for the key itself.
    QStringList Dump() { return DumpHive(HKEY_CURRENT_USER, Key).mid(1); }
    void PokeString(const QString &name, const QString &value)
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(Key, true));
        reg.WriteString(name, value);
    }
    // The node owns the item, but the item refers to the caller's list, which therefore has to
    // outlive the tree.
    std::unique_ptr<TRegNode> Tree(std::unique_ptr<TRegItem<>> items)
    {
        return std::make_unique<TRegNode>(HKEY_CURRENT_USER, Key, TRegFlags(), std::move(items));
    }

    TempHives hives;
};

TEST_F(RegListTest, NumberedLinesAndLeftoversDeleted)
{
    QStringList lines = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    auto tree = Tree(std::make_unique<TRegStrings>(QStringLiteral("Name%d"), lines, TRegFlags()));
    tree->Write();
    EXPECT_THAT(Dump(), ElementsAre(QStringLiteral("Software\\List:Name0=sz:a"),
                                    QStringLiteral("Software\\List:Name1=sz:b"),
                                    QStringLiteral("Software\\List:Name2=sz:c")));
    // Going from three lines to one must delete Name1 and Name2, or the next read would bring the
    // old lines back.
    lines = {QStringLiteral("x")};
    tree->Write();
    EXPECT_THAT(Dump(), ElementsAre(QStringLiteral("Software\\List:Name0=sz:x")));
    lines.clear();
    tree->Read();
    EXPECT_EQ(lines, QStringList{QStringLiteral("x")});
}

TEST_F(RegListTest, OneBasedAndNoBlanks)
{
    const QStringList lines = {QStringLiteral("a"), QString(), QStringLiteral("b")};
    // With rfOneBased the empty line keeps its number and is stored as an empty string. With
    // rfNoBlanks it is left out and the numbering closes up, so b becomes Name1 instead of Name2.
    const struct
    {
        TRegFlags flags;
        QStringList expected;
    } cases[] = {
        {rfOneBased, {"Software\\List:Name1=sz:a", "Software\\List:Name2=sz:", "Software\\List:Name3=sz:b"}},
        {rfNoBlanks, {"Software\\List:Name0=sz:a", "Software\\List:Name1=sz:b"}},
    };
    for (const auto &c : cases) {
        QStringList bound = lines;
        Tree(std::make_unique<TRegStrings>(QStringLiteral("Name%d"), bound, c.flags))->Write();
        EXPECT_EQ(Dump(), c.expected);
        TRegistry reg;
        // Otherwise Name2 and Name3 of the first case could show up in the dump of the second.
        reg.DeleteKey(Key);
    }
}

TEST_F(RegListTest, AGapEndsReadingAndOtherTypesReadAsEmptyLines)
{
    PokeString(QStringLiteral("Name0"), QStringLiteral("a"));
    // Name1 is missing, so reading stops there and never reaches this value.
    PokeString(QStringLiteral("Name2"), QStringLiteral("c"));
    QStringList lines = {QStringLiteral("old")};
    auto tree = Tree(std::make_unique<TRegStrings>(QStringLiteral("Name%d"), lines, TRegFlags()));
    tree->Read();
    EXPECT_EQ(lines, QStringList{QStringLiteral("a")});

    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(Key, false));
    // The number fills the gap. It is not text and reads as an empty line, but its presence lets
    // reading go on to Name2.
    reg.WriteInteger(QStringLiteral("Name1"), 5);
    tree->Read();
    EXPECT_EQ(lines, (QStringList{QStringLiteral("a"), QString(), QStringLiteral("c")}));
}

TEST_F(RegListTest, OnlyChangedLinesAreRewritten)
{
    QStringList lines = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    auto tree = Tree(std::make_unique<TRegStrings>(QStringLiteral("Name%d"), lines, TRegFlags()));
    tree->Write();
    PokeString(QStringLiteral("Name0"), QStringLiteral("outside"));
    tree->Write(); // unchanged: nothing is written
    EXPECT_THAT(Dump(), testing::Contains(QStringLiteral("Software\\List:Name0=sz:outside")));
    // Lines are compared one by one with what was last written, so Name0 keeps the value set from
    // outside.
    lines[1] = QStringLiteral("B");
    tree->Write(); // only the second line
    EXPECT_THAT(Dump(), ElementsAre(QStringLiteral("Software\\List:Name0=sz:outside"),
                                    QStringLiteral("Software\\List:Name1=sz:B"),
                                    QStringLiteral("Software\\List:Name2=sz:c")));
}

TEST_F(RegListTest, AMultiStringListKeepsItsEmptyLines)
{
    QStringList lines = {QStringLiteral("a"), QString(), QStringLiteral("b")};
    // The whole list goes into one value, so the name needs no index placeholder.
    auto tree = Tree(std::make_unique<TRegStrings>(QStringLiteral("Lines"), lines, rfAsMultiStr));
    tree->Write();
    lines.clear();
    tree->Read();
    EXPECT_EQ(lines, (QStringList{QStringLiteral("a"), QString(), QStringLiteral("b")}));
    // A plain string in place of the multi-string makes the read throw, whereas a numbered list
    // turns a value of another type into an empty line.
    PokeString(QStringLiteral("Lines"), QStringLiteral("x"));
    EXPECT_THROW(tree->Read(), ERegistryException);
}

TEST_F(RegListTest, StaticArrays)
{
    std::array<QString, 5> info;
    // The old text reveals elements that a read leaves untouched. Info3 and Info4 have no stored
    // value and must come out empty.
    info.fill(QStringLiteral("old"));
    auto tree = Tree(std::make_unique<TRegArray<std::array<QString, 5>, QString>>(QStringLiteral("Info%d"),
                                                                                  info, TRegFlags()));
    for (int i = 0; i < 3; ++i)
        PokeString(QStringLiteral("Info%1").arg(i), QString::number(i));
    tree->Read();
    EXPECT_EQ(info, (std::array<QString, 5>{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                                            QString(), QString()}));
    info[4] = QStringLiteral("four");
    tree->Write(); // every element, and nothing beyond
    EXPECT_EQ(Dump().size(), 5);
    EXPECT_THAT(Dump(), testing::Contains(QStringLiteral("Software\\List:Info4=sz:four")));

    // The write above stored Info0 to Info4, so reading now runs without a gap up to index 5, the
    // first one that does not fit into the array. The message names that index.
    PokeString(QStringLiteral("Info5"), QStringLiteral("five"));
    PokeString(QStringLiteral("Info6"), QStringLiteral("six"));
    try {
        tree->Read();
        FAIL();
    } catch (const ERegistryException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Listenindex außerhalb des gültigen Bereichs (5)"));
    }
    // The elements read before the exception keep their values.
    EXPECT_EQ(info[4], QStringLiteral("four"));
}

TEST_F(RegListTest, DynamicArraysFollowTheStoredCount)
{
    std::vector<qint32> points = {1, 2, 3};
    auto tree = Tree(std::make_unique<TRegArray<std::vector<qint32>, qint32>>(QStringLiteral("Punkt%d"),
                                                                              points, TRegFlags()));
    tree->Write();
    // The shorter array must also remove Punkt1 and Punkt2 from the hive.
    points = {9};
    tree->Write();
    EXPECT_THAT(Dump(), ElementsAre(QStringLiteral("Software\\List:Punkt0=dword:9")));
    points.clear();
    tree->Read();
    EXPECT_EQ(points, std::vector<qint32>{9});

    // A growing array has no default elements, so it ends up empty.
    tree->Default();
    EXPECT_TRUE(points.empty());
}

TEST_F(RegListTest, AnUnchangedArrayIsNotRewritten)
{
    std::vector<qint32> points = {1, 2};
    auto tree = Tree(
        std::make_unique<TRegArray<std::vector<qint32>, qint32>>(QStringLiteral("P%d"), points, TRegFlags()));
    tree->Write();
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(Key, false));
    reg.WriteInteger(QStringLiteral("P0"), 5);
    tree->Write();
    EXPECT_THAT(Dump(), testing::Contains(QStringLiteral("Software\\List:P0=dword:5")));
    // Here TRegArray differs from TRegStrings: one changed element rewrites all of them, so P0
    // goes from 5 back to 1.
    points[1] = 3;
    tree->Write(); // a changed array is written whole
    EXPECT_THAT(Dump(), ElementsAre(QStringLiteral("Software\\List:P0=dword:1"),
                                    QStringLiteral("Software\\List:P1=dword:3")));
}

TEST_F(RegListTest, ArrayDeclarationFaults)
{
    qint32 single = 0;
    std::vector<qint32> points;
    try {
        // A plain number compiles as the container type; the constructor is what refuses it.
        TRegArray<qint32, qint32>(QStringLiteral("P%d"), single, TRegFlags());
        FAIL();
    } catch (const ERegistry &e) {
        EXPECT_EQ(e.message(), QStringLiteral("P%d ist kein Array"));
    }
    EXPECT_THROW((TRegArray<std::vector<qint32>, qint32>(QStringLiteral("P"), points, TRegFlags())),
                 ERegistry);
    TRegArray<std::vector<qint32>, qint32> item(QStringLiteral("P%d"), points, TRegFlags());
    try {
        // A correctly declared array item still has no single value to return, so GetValue()
        // throws and names the item.
        item.GetValue();
        FAIL();
    } catch (const ERegistry &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Null-Pointer bei TRegItem.Value \"P%d\""));
    }
}

} // namespace
