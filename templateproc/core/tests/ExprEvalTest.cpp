/*
 * Evaluates expressions of the current language, whose arguments are separated by a double bar,
 * against a small XML document and checks what each conversion of the result gives. FSource parses
 * and evaluates a text in one call; tests that need their own contexts or callbacks build a frame,
 * run TParser::Execute and then call Evaluate on the parsed root. FSource also supplies variables,
 * plugin values and the report lines, which tests set or read around the evaluation.
 */
#include "ExprTestSource.h"

#include "templateproc/core/expr/Zep.Functs.Parser.h"
#include "testsupport/Caught.h"

#include <libxml/tree.h>

#include <gtest/gtest.h>

using namespace Functs;

namespace {

const char *const Sample = R"(<data>
  <price>5</price><ref>price</ref><kind>b</kind><name>Ab12cd345</name><code>x1234y</code>
  <no>nein</no><yes>ja</yes><x>b</x><x2>c</x2><real>2.5</real><empty/>
  <items><a>1</a><b/><c>3</c></items>
  <item id="first">A</item><item name="second">B</item>
  <inner><price>7</price><deeper><price>9</price></deeper></inner>
</data>)";

class ExprEval : public ::testing::Test
{
protected:
    // The text of a bare path is the path itself, whereas its value is what the path finds in the
    // document; the tests below rest on this difference.
    QString Text(const char *expr) { return FSource.Eval(QString::fromUtf8(expr))->AsText(); }
    QString Value(const char *expr) { return FSource.Eval(QString::fromUtf8(expr))->AsValue(); }

    TExprTestSource FSource{Sample};
};

TEST_F(ExprEval, TextsAndValues)
{
    // For {ref} the braces yield the text price, and taking the value looks that up again, giving
    // 5; asValue and asText make the result final, so no second look-up follows. In sequel the
    // first argument is the separator: the empty items/b keeps its place after 1, but at the front
    // it adds no separator, and the missing items/z is left out. A single bar belongs to the
    // pattern, so 5|4 finds the 4 that comes first in Ab12cd345.
    const struct
    {
        const char *expr;
        const char *text;
        const char *value;
    } cases[] = {
        {"Total: {price}", "Total: 5", ""},
        {"price", "price", "5"},
        {"{ref}", "price", "5"},
        {"asValue{ref}", "price", "price"},
        {"asText{price}", "price", "price"},
        {"a\\{b", "a{b", ""},
        {"items/{kind}", "items/b", ""},
        {"concat{a||||b}", "ab", ""},
        {"concat{'x'||||'y'}", "'x''y'", ""},
        {"sequel{, ||items/a||items/b||items/c}", "1, , 3", ""},
        {"sequel{, ||items/b||items/z||items/c}", "3", "3"},
        {"sequel{a||items/c}", "3", "3"},
        {"sequel{, ||'2'||items/c}", "2, 3", ""},
        {"findText{name||[0-9]+}", "12", "12"},
        {"findText{code||\\d\\{3\\}}", "123", "123"},
        {"findText{name||5|4}", "4", "4"},
        {"format{real||0.00}", "2.50", "2.50"},
        {"format{number{real}||0.00}", "2.00", "2.00"},
        {"rank{'nothing'}", "-", "-"},
        {"parse{'{price}'}", "5", "5"},
        {"parseXml{'<b>x</b>'}", "<b>x</b>", "<b>x</b>"},
        {"equal{nothing||none}", "true", "true"},
        {"equal{price||}", "false", "false"},
        {"equal{price||price}", "true", "true"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Text(c.expr), QString::fromUtf8(c.text)) << c.expr;
        // An empty value column means that only the text is checked.
        if (*c.value) {
            EXPECT_EQ(Value(c.expr), QString::fromUtf8(c.value)) << c.expr;
        }
    }
}

TEST_F(ExprEval, Conditions)
{
    // The words nein and ja count as false and true, and a missing path counts as false. An
    // unnamed switch list is chosen by number from 1, so 2 gives b; with named entries x holds b
    // and gives 2, while x2 holds c, matches none and falls to the unnamed 9. Split nodes are
    // matched by their id or name attribute, so 'second' finds B.
    const struct
    {
        const char *expr;
        const char *value;
    } cases[] = {
        {"if{no||'yes'||'no'}", "no"},           {"if{nothing||'yes'||'no'}", "no"},
        {"if{yes||'yes'||'no'}", "yes"},         {"?{yes||'yes'}", "yes"},
        {"ifnot{||'yes'||'no'}", "no"},          {"ifnot{no||'yes'||'no'}", "yes"},
        {"ifdef{price||'yes'||'no'}", "yes"},    {"ifdef{nothing||'yes'||'no'}", "no"},
        {"ifndef{nothing||'yes'||'no'}", "yes"}, {"ifdef{$v||'yes'||'no'}", "yes"},
        {"ifdef{$w||'yes'||'no'}", "no"},        {"switch{2||'a'||'b'||'c'}", "b"},
        {"switch{x||a:='1'||b:='2'||'9'}", "2"}, {"switch{x2||a:='1'||b:='2'||'9'}", "9"},
        {"switch{kind||split{item}}", ""},       {"switch{'second'||split{item}}", "B"},
        {"switch{'first'||split{item}}", "A"},
    };
    // A variable set to an empty text still counts as defined for ifdef; $w is never set.
    FSource.Variables[QStringLiteral("v")] = QString();
    for (const auto &c : cases)
        EXPECT_EQ(Value(c.expr), QString::fromUtf8(c.value)) << c.expr;
}

TEST_F(ExprEval, EvalTakesTheFirstPresentValue)
{
    const char *expr = "!{$var||name||'-'}";
    FSource.Variables[QStringLiteral("var")] = QStringLiteral("set");
    EXPECT_EQ(Text(expr), QStringLiteral("$var"));
    EXPECT_EQ(Value(expr), QStringLiteral("set"));
    // The text null: makes a variable count as missing, so the next argument, name, supplies the
    // value.
    FSource.Variables[QStringLiteral("var")] = QStringLiteral("null:");
    EXPECT_EQ(Value(expr), QStringLiteral("Ab12cd345"));
    EXPECT_EQ(Value("!{$var||nothing||'-'}"), QStringLiteral("-"));
    EXPECT_EQ(Value("!{nothing||none}"), QString());
}

TEST_F(ExprEval, OuterOwnerAndWithRedirectOnePathLookUp)
{
    // Three nested levels with the prices 5, 7 and 9 from the outside in, so each result shows the
    // level it was read on.
    TContext outer(&FSource.Root());
    outer.SourceNode = FSource.Select(QStringLiteral("inner"));
    TContext inner(&outer);
    inner.SourceNode = FSource.Select(QStringLiteral("inner/deeper"));
    inner.HtmlNode = FSource.Select(QStringLiteral("items"));
    // A level of 0 still goes one level out, just as 1 does. The owner function searches from
    // HtmlNode, here items, where c is 3. For with, the path .. leads from deeper to inner and
    // gives 7, while a missing path leaves the current node in place and gives 9.
    const struct
    {
        const char *expr;
        const char *value;
    } cases[] = {
        {"price", "9"},           {"^{price}", "7"},        {"outer{price||1}", "7"},
        {"outer{price||0}", "7"}, {"^^{price}", "5"},       {"outer{price||2}", "5"},
        {"owner{c}", "3"},        {"with{..||price}", "7"}, {"with{nothing||price}", "9"},
    };
    for (const auto &c : cases) {
        const TExprFrame frame{&FSource, &inner, parValue};
        const TItemPtr root = TParser::Execute(QString::fromUtf8(c.expr), frame);
        EXPECT_EQ(root->Evaluate(&inner)->AsValue(), QString::fromUtf8(c.value)) << c.expr;
        // Functions that look elsewhere must put the context's node back, or later expressions
        // would start from the wrong place.
        EXPECT_EQ(inner.SourceNode, FSource.Select(QStringLiteral("inner/deeper"))) << c.expr;
    }
    const TExprFrame frame{&FSource, &inner, parValue};
    const TItemPtr twice = TParser::Execute(QStringLiteral("^^{price}"), frame);
    twice->Evaluate(&inner);
    // Repeated carets become one function with the number of levels as its second argument, not
    // two nested ones.
    EXPECT_EQ(twice->Arguments()->ArgCount(), 2);
    EXPECT_EQ(twice->Arguments()->GetArg(1)->AsText(), QStringLiteral("2"));
}

TEST_F(ExprEval, PublicConversions)
{
    EXPECT_DOUBLE_EQ(FSource.Eval(QStringLiteral("2.5"))->AsFloat(), 2.5);
    // AsFloat reads a plain number without any XPath query, whereas AsNumber on 2 costs one.
    EXPECT_EQ(FSource.XPathCount, 0);
    EXPECT_EQ(FSource.Eval(QStringLiteral("2"))->AsNumber(), 2);
    EXPECT_EQ(FSource.XPathCount, 1);
    EXPECT_DOUBLE_EQ(FSource.Eval(QStringLiteral("real"))->AsFloat(), 2.5);
    EXPECT_TRUE(FSource.Eval(QStringLiteral("yes"))->AsBool());
    EXPECT_EQ(FSource.Eval(QStringLiteral("items"))->AsXML(),
              QStringLiteral("<items><a>1</a><b/><c>3</c></items>"));
    xmlNode *node = FSource.Eval(QStringLiteral("items/c"))->AsNode();
    ASSERT_TRUE(node);
    EXPECT_EQ(NodeText(node), QStringLiteral("3"));
    EXPECT_EQ(FSource.Eval(QStringLiteral("item"))->AsNodeList()->length(), 2);
    EXPECT_EQ(FSource.Eval(QStringLiteral("{price}"))->AsFinal(), QStringLiteral("5"));
    EXPECT_EQ(FSource.Eval(QStringLiteral("yes"))->AsVarValue(), QVariant(true));
    EXPECT_EQ(FSource.Eval(QStringLiteral("number{price}"))->AsVariant(), QVariant(5));

    TFunctItem *single = FSource.Eval(QStringLiteral("'x'"));
    EXPECT_EQ(single->AsList(), single);
    EXPECT_EQ(single->GetCount(), 1);
    const TAttrs attrs = single->AsAttrs();
    ASSERT_EQ(attrs.size(), 1u);
    EXPECT_EQ(attrs[0].Name, QStringLiteral("attr"));
    EXPECT_TRUE(FSource.Eval(QStringLiteral("items/c"))->AsDefined());
    EXPECT_FALSE(FSource.Eval(QStringLiteral("nothing"))->AsDefined());
}

TEST_F(ExprEval, DefaultCallbackStandsInForMissingValues)
{
    const TExprFrame frame = FSource.Frame();
    const TItemPtr dflt = TParser::Execute(QStringLiteral("price"), frame);
    TFunctItem *dfltItem = dflt->Evaluate(frame.Context);
    const TItemPtr root = TParser::Execute(QStringLiteral("nothing"), frame);
    TFunctItem *item = root->Evaluate(frame.Context);
    // The callback is asked when the item has no value of its own: nothing finds no node, so the
    // price 5 stands in, for the number as well. Without a callback the results are empty, 0 and
    // false.
    item->SetCallback([&](TContext *) { return dfltItem; }, nullptr);
    EXPECT_EQ(item->AsValue(), QStringLiteral("5"));
    EXPECT_EQ(item->DefItem(), dfltItem);
    EXPECT_EQ(item->AsNumber(), 5);

    const TItemPtr bare = TParser::Execute(QStringLiteral("nothing"), frame);
    TFunctItem *plain = bare->Evaluate(frame.Context);
    EXPECT_EQ(plain->AsValue(), QString());
    EXPECT_EQ(plain->AsNumber(), 0);
    EXPECT_FALSE(plain->AsBool());
}

TEST_F(ExprEval, MissingDataAndScriptErrors)
{
    const struct
    {
        const char *expr;
        const char *message;
    } cases[] = {
        {"javaScript{}", "JavaScript-Datei fehlt"},
        {"javaScript{lib.js}", "JavaScript-Funktionsaufruf fehlt"},
        {"javaScript{lib.js||f()}", "Für JavaScript steht keine Skript-Umgebung zur Verfügung"},
        {"sort{}", "Die sort-Funktion hat kein Daten-Objekt"},
        {"findText{name||(}", ""},
    };
    for (const auto &c : cases) {
        const EFunctError error =
            Caught<EFunctError>([&] { FSource.Eval(QString::fromUtf8(c.expr), parSelect); });
        // An empty message column leaves the wording unchecked, here for the invalid pattern; the
        // parameter passed to Eval must still arrive in the error.
        if (*c.message) {
            EXPECT_EQ(error.message(), QString::fromUtf8(c.message)) << c.expr;
        }
        EXPECT_EQ(error.Param(), parSelect) << c.expr;
    }
    // The variable holds the very expression that parses it, so evaluation would go on without
    // end; it must stop with the nesting error.
    FSource.Variables[QStringLiteral("self")] = QStringLiteral("parse{$self}");
    EXPECT_EQ(Caught<EFunctError>([&] { FSource.Eval(QStringLiteral("parse{$self}")); }).message(),
              QStringLiteral("Verschachtelung von Ausdrücken fehlerhaft"));
    TFunctItem *noMatch = FSource.Eval(QStringLiteral("findText{name||x}"));
    EXPECT_TRUE(noMatch->AsText().isEmpty());
    EXPECT_FALSE(noMatch->GetData()->IsValid());
    EXPECT_TRUE(FSource.Eval(QStringLiteral("{}"))->IsNull());
}

TEST_F(ExprEval, ExternReadsThePlugin)
{
    FSource.Plugin[QStringLiteral("5")] = QStringLiteral("five");
    // The argument's value is the key: price gives 5, which the plugin maps to five. The kind b
    // has no entry and gives a null item.
    EXPECT_EQ(Value("extern{price}"), QStringLiteral("five"));
    EXPECT_TRUE(FSource.Eval(QStringLiteral("extern{kind}"))->IsNull());
}

TEST_F(ExprEval, ReportLines)
{
    FSource.Report = true;
    TFunctItem *item = FSource.Eval(QStringLiteral("number{price}"));
    EXPECT_EQ(item->AsText(), QStringLiteral("5"));
    std::vector<std::pair<TTermType, QString>> seen;
    for (const auto &term : FSource.Terms)
        seen.emplace_back(term.Type, term.Value + QStringLiteral(" -> ") + term.Result);
    // The argument is parsed before the function around it, and its conversion to 5 is reported
    // before the function's own result.
    const std::vector<std::pair<TTermType, QString>> expected = {
        {termParse, QStringLiteral("price -> const")},
        {termParse, QStringLiteral("number{price} -> number")},
        {termConv, QStringLiteral("number(price) -> 5")},
        {termEval, QStringLiteral("number{5} -> 5")},
    };
    EXPECT_EQ(seen, expected);

    FSource.Terms.clear();
    FSource.Eval(QStringLiteral("sequel{,||'") + QString(70, QLatin1Char('x')) + QStringLiteral("'}"))
        ->AsText();
    ASSERT_FALSE(FSource.Terms.empty());
    // The report shortens the long argument: of the 70 characters 56 remain, followed by the dots.
    EXPECT_EQ(FSource.Terms.back().Value,
              QStringLiteral("sequel{,||%1 ...}").arg(QString(56, QLatin1Char('x'))));
}

} // namespace
