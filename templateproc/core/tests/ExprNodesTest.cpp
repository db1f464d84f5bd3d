/*
 * Checks how node sets are selected, sorted and turned into lists and attributes. Expressions such
 * as sort, split, list and set run against seven items whose names mix numbers, dates, text and
 * one gap, and the joined ids show the resulting order at a glance. CompareKeys, which ranks the
 * sort keys, is also tested directly, and the last test reaches the same sorting through parameter
 * callbacks instead of function arguments.
 */
#include "ExprTestSource.h"

#include "templateproc/core/expr/Zep.Functs.Nodes.h"
#include "templateproc/core/expr/Zep.Functs.Parser.h"
#include "testsupport/Caught.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Functs;

namespace {

const char *const Sample = R"(<data>
  <item id="a"><group>2</group><name>10</name></item>
  <item id="b"><group>1</group><name>9</name></item>
  <item id="c"><group>2</group></item>
  <item id="d"><group>1</group><name>9</name></item>
  <item id="e"><group>2</group><name>2024-01-31</name></item>
  <item id="f"><group>1</group><name>alpha</name></item>
  <item id="g"><group>2</group><name>2023-12-24</name></item>
</data>)";

class ExprNodes : public ::testing::Test
{
protected:
    // The ids of the nodes the expression's node list holds, joined.
    QString Ids(const char *expr)
    {
        const TNodeListRef nodes = FSource.Eval(QString::fromUtf8(expr))->AsNodeList();
        QString ids;
        // The list may be null, which gives an empty text, as for sort{nothing}.
        for (int i = 0; nodes && i < nodes->length(); ++i)
            ids += GetAttributeValue(nodes->item(i), QStringLiteral("id"));
        return ids;
    }

    TExprTestSource FSource{Sample};
};

TEST_F(ExprNodes, SortOrders)
{
    // Items b and d share the name 9 and so show how ties fall: in document order when ascending,
    // reversed when the first order is descending. With asc for group and desc for name they keep
    // document order, giving f, b, d in group 1 and then e, g, a, c. An empty key argument with
    // desc simply reverses the selection.
    const struct
    {
        const char *expr;
        const char *ids;
    } cases[] = {
        // No key first, numbers by value, then date-times, then texts.
        {"sort{item||name}", "cbdagef"},
        {"nodeList{item||name||asc}", "cbdagef"},
        {"sort{item||name||desc}", "fegadbc"},
        {"sort{item||list{group||name}||list{asc||desc}}", "fbdegac"},
        {"sort{item||list{group||name}}", "bdfcage"},
        {"sort{item||||desc}", "gfedcba"},
        {"sort{item}", "abcdefg"},
        {"sort{nothing}", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Ids(c.expr), QString::fromUtf8(c.ids)) << c.expr;
}

TEST_F(ExprNodes, UnsortedSetKeepsTheSelectedList)
{
    auto *sort = dynamic_cast<TSort *>(FSource.Eval(QStringLiteral("sort{item}")));
    ASSERT_TRUE(sort);
    EXPECT_FALSE(sort->Sorted());
    EXPECT_EQ(sort->GetCount(), 7);
    // The position is the index from 0 in the selected list, not in the sorted one: below, f comes
    // first in descending order but still reports 5.
    EXPECT_EQ(sort->GetItem(2)->GetPosition(), 2);
    EXPECT_EQ(sort->GetItem(2)->GetName(), QStringLiteral("c"));
    auto *sorted = dynamic_cast<TSort *>(FSource.Eval(QStringLiteral("sort{item||name||desc}")));
    EXPECT_TRUE(sorted->Sorted());
    EXPECT_EQ(sorted->GetItem(0)->GetPosition(), 5);
}

TEST_F(ExprNodes, UnknownOrderFails)
{
    const EFunctError error =
        Caught<EFunctError>([&] { FSource.Eval(QStringLiteral("sort{item||name||down}")); });
    EXPECT_EQ(error.message(), QStringLiteral("\"down\" ist ungültiges Ordnungskriterium"));
    // The error names the order parameter, although the order was written as an argument of sort.
    EXPECT_EQ(error.Param(), parOrder);
}

// A sort needs a comparison that never contradicts itself; with mixed kinds of keys that is easily
// lost, for instance if 10 and "9" compared as numbers but "9" and "abc" as texts. The loops
// therefore try each triple of the 26 key pairs, in both orders of the first key, for
// irreflexivity, antisymmetry and transitivity, also of equivalence.
TEST_F(ExprNodes, KeyOrderIsAStrictWeakOrderForEveryMix)
{
    const QVariant values[] = {
        QVariant(),
        QVariant(QString()),
        QVariant(3),
        QVariant(3.0),
        QVariant(10),
        QVariant(2.5),
        QVariant(true),
        QVariant(QStringLiteral("10")),
        QVariant(QStringLiteral("9")),
        QVariant(QStringLiteral("abc")),
        QVariant(QStringLiteral("B")),
        QVariant(QDateTime(QDate(2024, 1, 31), QTime(0, 0))),
        QVariant(QDateTime(QDate(2023, 1, 31), QTime(0, 0))),
    };
    for (const TOrder order : {oAscending, oDescending}) {
        const TOrders orders{order, oAscending};
        std::vector<TKeys> keys;
        for (const QVariant &first : values)
            for (const QVariant &second : {QVariant(1), QVariant(QStringLiteral("x"))})
                keys.push_back({first, second});
        const auto less = [&](const TKeys &a, const TKeys &b) { return CompareKeys(a, b, orders) < 0; };
        for (const TKeys &a : keys) {
            EXPECT_FALSE(less(a, a));
            for (const TKeys &b : keys) {
                EXPECT_EQ(CompareKeys(a, b, orders), -CompareKeys(b, a, orders));
                for (const TKeys &c : keys) {
                    if (less(a, b) && less(b, c)) {
                        EXPECT_TRUE(less(a, c));
                    }
                    const bool equivalentAB = !less(a, b) && !less(b, a);
                    const bool equivalentBC = !less(b, c) && !less(c, b);
                    if (equivalentAB && equivalentBC) {
                        EXPECT_TRUE(!less(a, c) && !less(c, a));
                    }
                }
            }
        }
    }
    // The kind of key decides before its value: the number 99 precedes the text "1", which is not
    // converted here. A missing key is lowest, so descending order moves it to the end.
    EXPECT_LT(CompareKeys({QVariant(99)}, {QVariant(QStringLiteral("1"))}, {oAscending}), 0);
    EXPECT_LT(CompareKeys({QVariant()}, {QVariant(1)}, {oAscending}), 0);
    EXPECT_GT(CompareKeys({QVariant()}, {QVariant(1)}, {oDescending}), 0);
}

TEST_F(ExprNodes, ListsSetsAndSplits)
{
    TFunctItem *list = FSource.Eval(QStringLiteral("list{split{item}}"));
    EXPECT_EQ(list->AsList()->GetCount(), 7);
    // Item c has no name, so six texts are joined for seven items.
    EXPECT_EQ(FSource.Eval(QStringLiteral("sequel{, ||split{item/name}}"))->AsText(),
              QStringLiteral("10, 9, 9, 2024-01-31, alpha, 2023-12-24"));
    EXPECT_EQ(FSource.Eval(QStringLiteral("split{item/group}"))->AsText(), QStringLiteral("2121212"));

    const TAttrs setAttrs =
        FSource.Eval(QStringLiteral("set{a:=item/name||b:=item[2]/name||'x'}"))->AsAttrs();
    ASSERT_EQ(setAttrs.size(), 3u);
    EXPECT_EQ(setAttrs[0].Name, QStringLiteral("a"));
    EXPECT_EQ(setAttrs[0].Value, QStringLiteral("10"));
    EXPECT_EQ(setAttrs[1].Name, QStringLiteral("b"));
    EXPECT_EQ(setAttrs[1].Value, QStringLiteral("9"));
    // An entry without a name is numbered by its place from 0, named entries included, so the
    // third one becomes attr-2.
    EXPECT_EQ(setAttrs[2].Name, QStringLiteral("attr-2"));

    const TAttrs listAttrs = FSource.Eval(QStringLiteral("list{'1'||nothing||split{item[1]}}"))->AsAttrs();
    // The missing path keeps its place as attr-1, and the split node brings its id as the name.
    ASSERT_EQ(listAttrs.size(), 3u);
    EXPECT_EQ(listAttrs[0].Name, QStringLiteral("attr-0"));
    EXPECT_EQ(listAttrs[1].Name, QStringLiteral("attr-1"));
    EXPECT_EQ(listAttrs[2].Name, QStringLiteral("a"));

    TFunctItem *values = FSource.Eval(QStringLiteral("list{x||y}"));
    EXPECT_EQ(values->AsText(), QStringLiteral("xy"));
    EXPECT_EQ(values->AsVariant().toList().size(), 2);
}

TEST_F(ExprNodes, NodeSetsFromTheRuleParameters)
{
    const TExprFrame frame = FSource.Frame(parSelect);
    const TItemPtr key = TParser::Execute(QStringLiteral("name"), FSource.Frame(parKey));
    const TItemPtr order = TParser::Execute(QStringLiteral("desc"), FSource.Frame(parOrder));
    const TItemPtr select = TParser::Execute(QStringLiteral("item"), frame);
    TFunctItem *item = select->Evaluate(frame.Context);
    // The callback hands out the items that key and order own, so both must live as long as item
    // may ask for them.
    item->SetCallback(nullptr, [&](TParamName name) -> TFunctItem * {
        return name == parKey ? key.get() : name == parOrder ? order.get() : FSource.NullItem(frame);
    });
    TFunctItem *set = item->AsNodeSet();
    ASSERT_TRUE(set);
    // A second call returns the same set instead of sorting again.
    EXPECT_EQ(set, item->AsNodeSet());
    QString ids;
    for (int i = 0; i < set->GetCount(); ++i)
        ids += set->GetItem(i)->GetName();
    // The same order as sort{item||name||desc} gives, so both ways of stating key and order agree.
    EXPECT_EQ(ids, QStringLiteral("fegadbc"));
    EXPECT_EQ(item->GetData()->FetchNodeList()->length(), 7);
}

} // namespace
