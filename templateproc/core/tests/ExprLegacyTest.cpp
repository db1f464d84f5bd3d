/*
 * Checks the older expression language, which a source created with vers10 evaluates: arguments
 * are separated by semicolons and names by a colon. Most tests pass a text to FSource.Eval and
 * compare its text, value or error. Those for outer levels and sorted node sets build TLegFunct
 * items themselves, because they need their own context or parameter callback.
 */
#include "ExprTestSource.h"

#include "templateproc/core/expr/Zep.Legacy.h"
#include "testsupport/Caught.h"

#include <gtest/gtest.h>

using namespace Functs;

namespace {

const char *const Sample = R"(<data>
  <price>5</price><net>7</net><paid>true</paid><open>nein</open><b>2</b><c>3</c><ref>price</ref>
  <kind>1</kind><kind0>01</kind0><kind3>3</kind3><name>outermost</name>
  <inner><name>middle</name><deeper><name>innermost</name></deeper></inner>
  <item id="x"><k>2</k></item><item id="y"><k>10</k></item><item id="z"/>
</data>)";

class ExprLegacy : public ::testing::Test
{
protected:
    TFunctItem *Item(const QString &expr) { return FSource.Eval(expr); }
    QString Text(const char *expr) { return Item(QString::fromUtf8(expr))->AsText(); }
    QString Value(const char *expr) { return Item(QString::fromUtf8(expr))->AsValue(); }
    EFunctError Fails(const char *expr)
    {
        // Asking for the text inside the caught call covers errors from parsing and from
        // evaluation alike.
        return Caught<EFunctError>([&] { Text(expr); });
    }

    TExprTestSource FSource{Sample, vers10};
};

TEST_F(ExprLegacy, EveryTextIsALegacyItem)
{
    for (const char *expr : {"plain", "if{a;b}", "set{a:b}"})
        EXPECT_NE(dynamic_cast<TLegFunct *>(Item(QLatin1String(expr))), nullptr) << expr;
    EXPECT_EQ(Item(QStringLiteral("set{a:b}"))->Funct(), fuSet);
    EXPECT_EQ(Item(QStringLiteral("x"))->Funct(), fuLegacy);
}

TEST_F(ExprLegacy, TextsOfTheLanguage)
{
    // In braces the first present value wins, so {nothing;b;c} gives 2. The second argument of
    // case is the default, and keys compare as numbers: 01 matches 1, while 3 matches none. Blanks
    // after a colon are kept. A missing argument of sep gets no separator, hence 5, 3. The minus
    // joins the value without a blank, and Price*val{ref} reaches 5 through the value price. An
    // escaped semicolon loses its backslash only inside a function; in plain text it stays as
    // written.
    const struct
    {
        const char *expr;
        const char *text;
    } cases[] = {
        {"Sum: {price} EUR", "Sum: 5 EUR"},
        {"{nothing;b;c}", "2"},
        {"if{{paid};yes;no}", "yes"},
        {"if{{open};yes;no}", "no"},
        {"ifnot{{open};yes;no}", "yes"},
        {"ifdef{price;yes;no}", "yes"},
        {"ifndef{nothing;yes;no}", "yes"},
        {"case{{kind};other;1:one;2:two}", "one"},
        {"case{{kind0};other;1:one;2:two}", "one"},
        {"case{{kind3};other;1:one;2:two}", "other"},
        {"case{{kind};other;1: one}", " one"},
        {"sep{, ;{price};{nothing};{c}}", "5, 3"},
        {"Price-val{net}", "Price7"},
        {"Price val{net}", "Price 7"},
        {"Price*val{ref}", "Price5"},
        {"if{{paid};a\\;b;c}", "a;b"},
        {"a\\;b", "a\\;b"},
        {"C:\\dir\\", "C:\\dir\\"},
        {"a\\}b", "a}b"},
        {"format{{price}}", "5"},
        {"°{\\{ref\\}}", "price"},
        {"rank{'nothing'}", "-"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Text(c.expr), QString::fromUtf8(c.text)) << c.expr;
    // Unlike in the current language, {ref} is not looked up a second time, so both forms give
    // price and not 5.
    EXPECT_EQ(Value("ref"), QStringLiteral("price"));
    EXPECT_EQ(Value("{ref}"), QStringLiteral("price"));
}

TEST_F(ExprLegacy, OuterLevels)
{
    TContext middle(&FSource.Root());
    middle.SourceNode = FSource.Select(QStringLiteral("inner"));
    TContext inner(&middle);
    inner.SourceNode = FSource.Select(QStringLiteral("inner/deeper"));
    // Level 0 means the current level here, whereas outer in the current language goes one level
    // out for 0.
    const struct
    {
        const char *expr;
        const char *value;
    } cases[] = {
        {"name", "innermost"},          {"^{name}", "middle"},          {"^^{name}", "outermost"},
        {"outer{name;0}", "innermost"}, {"outer{name;2}", "outermost"},
    };
    for (const auto &c : cases) {
        TLegFunct item(QString::fromUtf8(c.expr), fuLegacy, TExprFrame{&FSource, &inner, parValue});
        item.Evaluate(&inner);
        EXPECT_EQ(item.AsValue(), QString::fromUtf8(c.value)) << c.expr;
        EXPECT_EQ(inner.SourceNode, FSource.Select(QStringLiteral("inner/deeper"))) << c.expr;
    }
}

TEST_F(ExprLegacy, Errors)
{
    const struct
    {
        const char *expr;
        const char *message;
    } cases[] = {
        {"if{x;a;b;c}", "Überzähliges Argument bei ZEL-Funktion \"if\""},
        {"case{{kind};other;1 one}", "Syntax-Fehler: Konstante erwartet"},
        {"outer{name;'x'}", "\"x\" konnte nicht als Zahl verwendet werden"},
        {"nope{x}", "Der Name \"nope\" einer ZEL-Funktion ist nicht definiert"},
        {"value{x}", "Der Name \"value\" einer ZEL-Funktion ist nicht definiert"},
        {"{a", "Verschachtelung von Ausdrücken fehlerhaft"},
        {"a}", "Verschachtelung von Ausdrücken fehlerhaft"},
        {"if{x;{a;b}", "Verschachtelung von Ausdrücken fehlerhaft"},
    };
    for (const auto &c : cases) {
        const EFunctError error = Fails(c.expr);
        EXPECT_EQ(error.message(), QString::fromUtf8(c.message)) << c.expr;
        // The last detail is the whole expression, even when only an inner part is wrong.
        EXPECT_EQ(error.Details().last(), QString::fromUtf8(c.expr)) << c.expr;
    }
    // A thousand functions opened and never closed must end in the ordinary nesting error, however
    // deep the text goes.
    QString deep;
    for (int i = 0; i < 1000; ++i)
        deep += QStringLiteral("if{a;");
    EXPECT_EQ(Fails(deep.toUtf8().constData()).message(),
              QStringLiteral("Verschachtelung von Ausdrücken fehlerhaft"));
}

TEST_F(ExprLegacy, ListsAndSets)
{
    TFunctItem *set = Item(QStringLiteral("set{a: {price};b:{c};plain}"));
    TFunctItem *list = set->AsList();
    ASSERT_EQ(list->GetCount(), 3);
    EXPECT_EQ(list->GetItem(0)->GetName(), QStringLiteral("a"));
    // The blank after the colon belongs to the value, so a yields a blank and 5. An entry without
    // a colon has an empty name.
    EXPECT_EQ(list->GetItem(0)->AsText(), QStringLiteral(" 5"));
    EXPECT_EQ(list->GetItem(1)->GetName(), QStringLiteral("b"));
    EXPECT_EQ(list->GetItem(2)->GetName(), QString());
    EXPECT_EQ(list->GetItem(2)->AsText(), QStringLiteral("plain"));

    TFunctItem *values = Item(QStringLiteral("list{{price};{c}}"));
    values->AsList();
    ASSERT_EQ(values->GetCount(), 2);
    EXPECT_EQ(values->GetItem(1)->GetText(), QStringLiteral("3"));
    // The list reports the index last fetched with GetItem.
    EXPECT_EQ(values->GetPosition(), 1);
}

TEST_F(ExprLegacy, NodeSetsSortedByKeys)
{
    const TExprFrame frame = FSource.Frame(parSelect);
    TLegFunct key(QStringLiteral("k"), fuLegacy, FSource.Frame(parKey));
    TLegFunct order(QStringLiteral("desc"), fuLegacy, FSource.Frame(parOrder));
    // Sorts the items with the same key each time and joins their ids; orderItem may be null, in
    // which case the callback answers with a null item and the default order applies. The callback
    // hands out pointers to key and order, so both must outlive select.
    const auto ids = [&](TLegFunct *orderItem) {
        TLegFunct select(QStringLiteral("item"), fuLegacy, frame);
        select.SetCallback(nullptr, [&](TParamName name) -> TFunctItem * {
            return name == parKey                  ? &key
                   : name == parOrder && orderItem ? orderItem
                                                   : FSource.NullItem(frame);
        });
        TFunctItem *set = select.GetNodeSet();
        QString text;
        for (int i = 0; set && i < set->GetCount(); ++i)
            text += GetAttributeValue(set->GetItem(i)->GetNode(), QStringLiteral("id"));
        return text;
    };
    // The keys are 2 for x, 10 for y and none for z. The missing key comes first and 2 precedes
    // 10, which a comparison as texts would turn round; descending reverses the whole.
    EXPECT_EQ(ids(nullptr), QStringLiteral("zxy"));
    EXPECT_EQ(ids(&order), QStringLiteral("yxz"));
}

} // namespace
