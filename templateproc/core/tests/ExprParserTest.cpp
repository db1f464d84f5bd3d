/*
 * Pins down the expression parser through the trees it builds, the slices of text its items keep
 * and the errors it raises. The fixture parses against a source with an empty document, since
 * nearly everything here is decided before any data is read. Describe flattens a tree into one
 * line, so a table row can pair an expression with its whole shape, and Fails hands back the error
 * for a look at its message, parameter and details. Other tests cover a table of functions
 * supplied by the caller, the places where split and set may stand, limits of depth and size, and
 * the names of the functions.
 */
#include "ExprTestSource.h"

#include "templateproc/core/expr/Zep.Functs.Escapes.h"
#include "templateproc/core/expr/Zep.Functs.Parser.h"
#include "templateproc/core/expr/Zep.Functs.Table.h"
#include "testsupport/Caught.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace Functs;

namespace {

// The tree as text: a constant as [its slice], a call as name(arguments), an absent argument as ∅.
QString Describe(TFunctItem *item)
{
    // An absent argument keeps its place and must stay visible: sequel{,||||a} has three
    // arguments, the middle one empty.
    if (!item)
        return QStringLiteral("∅");
    if (item->Funct() == fuConst)
        return QStringLiteral("[%1]").arg(item->Content());
    QStringList args;
    // An item may have no argument holder at all; it then prints with empty parentheses.
    if (TArguments *holder = item->Arguments())
        for (int i = 0; i < holder->ArgCount(); ++i)
            args.append(Describe(holder->GetArg(i)));
    return QStringLiteral("%1(%2)").arg(item->FunctionName(), args.join(QLatin1Char(',')));
}

class ExprParser : public ::testing::Test
{
protected:
    // The parameter goes into the frame and can decide whether a function is allowed, as
    // PlacesOfSplitAndSet shows.
    TItemPtr Parse(const QString &expr, TParamName param = parValue)
    {
        return TParser::Execute(expr, FSource.Frame(param));
    }
    QString Tree(const QString &expr, TParamName param = parValue)
    {
        return Describe(Parse(expr, param).get());
    }
    EFunctError Fails(const QString &expr, TParamName param = parValue)
    {
        return Caught<EFunctError>([&] { Parse(expr, param); });
    }

    TExprTestSource FSource{"<data/>"};
};

TEST_F(ExprParser, TreesOfTheLanguage)
{
    // Text mixed with calls becomes a concat whose parts keep their blanks, while blanks around a
    // lone call are dropped. Only a doubled bar separates arguments; a single bar or colon is
    // plain text. A label needs a surrounding call, so a:=b alone is a constant. The degree sign
    // ends the text before a call: x°{y} is x followed by a value, whereas x{y} would name a
    // function x.
    const struct
    {
        const char *expr;
        const char *tree;
    } cases[] = {
        {"Total: {price}", "concat([Total: ],value([price]))"},
        {"Total:{price}", "concat([Total:],value([price]))"},
        {"a_if{c||x||y}", "concat([a_],if([c],[x],[y]))"},
        {"if{a:=b||c}", "if(label([a],[b]),[c])"},
        {"name", "[name]"},
        {"", "∅"},
        {"a:=b", "[a:=b]"},
        {"a\\{b\\}", "[a\\{b\\}]"},
        {"{}", "value(∅)"},
        {"sequel{,||a||}", "sequel([,],[a])"},
        {"sequel{,||||a}", "sequel([,],∅,[a])"},
        {" sequel{,||a||b} ", "sequel([,],[a],[b])"},
        {"x sequel{,||a||b}", "concat([x ],sequel([,],[a],[b]))"},
        {"?{a||b||c}", "if([a],[b],[c])"},
        {"!{a||b}", "eval([a],[b])"},
        {"nodeList{item}", "sort([item])"},
        {"x°{y}", "concat([x],value([y]))"},
        {"a|b:c", "[a|b:c]"},
        {"if{a|b||c:d}", "if([a|b],[c:d])"},
        {"concat{a||||b}", "concat([a],∅,[b])"},
        {"list{a:=x {y}||b:=}", "list(label([a],concat([x ],value([y]))),label([b],∅))"},
    };
    // Both columns hold characters outside ASCII, such as ∅ and °, so they have to be decoded as
    // UTF-8.
    for (const auto &c : cases)
        EXPECT_EQ(Tree(QString::fromUtf8(c.expr)), QString::fromUtf8(c.tree)) << c.expr;
}

TEST_F(ExprParser, RepeatedOuterAndSlices)
{
    // The two carets make one call repeated twice, not two nested calls. Argument 0 is the text
    // before it, so the call is argument 1, and its slice includes both carets.
    const TItemPtr outer = Parse(QStringLiteral("x ^^{name}"));
    TFunctItem *call = outer->Arguments()->GetArg(1);
    EXPECT_EQ(call->Funct(), fuOuter);
    EXPECT_EQ(call->Repetition(), 2);
    EXPECT_EQ(call->Content(), QStringLiteral("^^{name}"));
    EXPECT_EQ(call->Owner(), outer.get());

    // The separator belongs to the slice of the call it introduces, although the tree does not
    // show it.
    const TItemPtr marked = Parse(QStringLiteral("a°if{c||d}"));
    EXPECT_EQ(marked->Arguments()->GetArg(1)->Content(), QStringLiteral("°if{c||d}"));
}

TEST_F(ExprParser, SyntaxErrors)
{
    // The rows cover unknown names, where case matters, unbalanced braces, surplus arguments and
    // functions in a place that forbids them. An unclosed inner brace gives the same message as a
    // surplus closing one.
    const struct
    {
        const char *expr;
        const char *message;
    } cases[] = {
        {"Price{x}", "Der Name \"Price\" einer ZEL-Funktion ist nicht definiert"},
        {"~{x}", "Der Name \"~\" einer ZEL-Funktion ist nicht definiert"},
        {"If{x}", "Der Name \"If\" einer ZEL-Funktion ist nicht definiert"},
        {"x}", "Verschachtelung von Ausdrücken fehlerhaft"},
        {"if{a||b", "Verschachtelung von Ausdrücken fehlerhaft"},
        {"{x {c}", "Verschachtelung von Ausdrücken fehlerhaft"},
        {"const{x}", "Die const-Funktion ist hier nicht zulässig"},
        {"if{a||b||c||d}", "Überzähliges Argument bei ZEL-Funktion \"if\""},
        {"x parse{a||b}", "Überzähliges Argument bei ZEL-Funktion \"parse\""},
        {"{split{item}}", "Die split-Funktion ist hier nicht zulässig"},
        {"if{split{item}||a||b}", "Die split-Funktion ist hier nicht zulässig"},
        {"x set{a:=b}", "Die set-Funktion ist hier nicht zulässig"},
    };
    for (const auto &c : cases) {
        // Parsing under parSelect instead of the fixture's default parValue shows that the error
        // takes its parameter from the frame.
        const EFunctError error = Fails(QString::fromUtf8(c.expr), parSelect);
        EXPECT_EQ(error.message(), QString::fromUtf8(c.message)) << c.expr;
        EXPECT_EQ(error.Param(), parSelect) << c.expr;
        // The last detail is the whole expression, even where only a nested call is at fault.
        EXPECT_EQ(error.Details().last(), QString::fromUtf8(c.expr)) << c.expr;
    }
}

TEST_F(ExprParser, TheItemsComeFromTheTableOfFunctionsGiven)
{
    // A table of concat and value alone, value made by a maker that counts.
    static int valuesMade = 0;
    // The static counter outlives a run, so it is reset in case the test is repeated in one
    // process. Being static, it can be used by the maker without a capture.
    valuesMade = 0;
    TFunctTable table;
    table.Add(
        fuConcat,
        [](const QString &expr, TFunction funct, const TExprFrame &frame) -> TItemPtr {
            return std::make_unique<TConcat>(expr, funct, frame);
        },
        TFunctTable::AnyCount);
    // This maker builds a TConcat for value as well. The tree still prints value(...), because the
    // name follows the function passed in and not the class of the item.
    table.Add(
        fuValue,
        [](const QString &expr, TFunction funct, const TExprFrame &frame) -> TItemPtr {
            ++valuesMade;
            return std::make_unique<TConcat>(expr, funct, frame);
        },
        1);
    const TExprFrame frame = FSource.Frame(parSelect);
    EXPECT_EQ(Describe(TParser::Execute(QStringLiteral("Total: {price}"), frame, table).get()),
              QStringLiteral("concat([Total: ],value([price]))"));
    EXPECT_EQ(valuesMade, 1);
    // A name of the language that the table does not hold is not defined.
    const EFunctError error =
        Caught<EFunctError>([&] { TParser::Execute(QStringLiteral("x if{a||b||c}"), frame, table); });
    EXPECT_EQ(error.message(), QStringLiteral("Der Name \"if\" einer ZEL-Funktion ist nicht definiert"));
    EXPECT_EQ(error.Param(), parSelect);
}

TEST_F(ExprParser, PlacesOfSplitAndSet)
{
    // split may be the whole expression or an argument of sequel; inside value or if it is
    // refused, as the syntax errors show.
    EXPECT_EQ(Tree(QStringLiteral("split{item}")), QStringLiteral("split([item])"));
    EXPECT_EQ(Tree(QStringLiteral("sequel{, ||split{item}}")), QStringLiteral("sequel([, ],split([item]))"));
    // The same text is accepted under these three parameters and refused under parSelect, so the
    // place of set depends on the parameter as well as on the call around it.
    for (const TParamName param : {parValue, parSource, parAttrs})
        EXPECT_EQ(Tree(QStringLiteral("list{set{a:=b}}"), param),
                  QStringLiteral("list(set(label([a],[b])))"));
    EXPECT_EQ(Fails(QStringLiteral("list{set{a:=b}}"), parSelect).message(),
              QStringLiteral("Die set-Funktion ist hier nicht zulässig"));
}

TEST_F(ExprParser, HostileTextsEndInTheLanguagesError)
{
    // The braces are balanced, so only the depth, five levels beyond the limit, can cause the
    // error.
    const QString deep =
        QString(TParser::MaxDepth + 5, QLatin1Char('{')) + QString(TParser::MaxDepth + 5, QLatin1Char('}'));
    EXPECT_EQ(Fails(deep).message(), QStringLiteral("Verschachtelung von Ausdrücken fehlerhaft"));
    // Each label takes the rest of the text as its content, so the chain nests without any braces
    // and has to end in the same error.
    QString labels = QStringLiteral("list{");
    for (int i = 0; i < 10000; ++i)
        labels += QStringLiteral("a:=");
    EXPECT_EQ(Fails(labels + QLatin1Char('}')).message(),
              QStringLiteral("Verschachtelung von Ausdrücken fehlerhaft"));
    // Fifty levels must still parse, which keeps the limit from being set too low for such texts.
    const QString shallow = QString(50, QLatin1Char('{')) + QString(50, QLatin1Char('}'));
    EXPECT_EQ(Parse(shallow)->Funct(), fuValue);
    // The parser keeps the digits as text, so a number too large for an integer type does no harm
    // at this stage.
    EXPECT_EQ(Tree(QStringLiteral("number{99999999999999999999999999}")),
              QStringLiteral("number([99999999999999999999999999])"));
}

TEST_F(ExprParser, ManyArgumentsOfOneCallParseInLinearTime)
{
    // Quadratic parsing took 6 s for 20,000 arguments, so 24 s for twice as many; linear parsing takes
    // a fraction of that even in the sanitizers' build on a busy machine.
    constexpr int count = 40'000;
    QString expr = QStringLiteral("sequel{,");
    for (int i = 0; i < count; ++i)
        expr += i % 2 ? QStringLiteral("||a") : QStringLiteral("|| {b}");
    expr += QLatin1Char('}');
    QElapsedTimer timer;
    // The clock starts after the text is built, so that only parsing is timed.
    timer.start();
    const TItemPtr tree = Parse(expr);
    EXPECT_LT(timer.elapsed(), 15'000);
    // The comma is argument 0, so the loop's arguments start at 1. Argument 39,999 comes from i =
    // 39,998, which is even and gives a blank and {b}; argument 40,000 comes from the odd i =
    // 39,999 and gives a.
    ASSERT_EQ(tree->Arguments()->ArgCount(), count + 1);
    EXPECT_EQ(Describe(tree->Arguments()->GetArg(count - 1)), QStringLiteral("concat([ ],value([b]))"));
    EXPECT_EQ(Describe(tree->Arguments()->GetArg(count)), QStringLiteral("[a]"));
}

TEST_F(ExprParser, JsonTextIsNotParsed)
{
    // A text starting with json.text=, in upper or lower case, becomes one constant, prefix
    // included. The second text has braces in the wrong order, which would be a nesting error
    // elsewhere.
    for (const char *expr : {"Json.Text={\"a\":{}}", "json.text=}{"}) {
        const TItemPtr item = Parse(QLatin1String(expr));
        EXPECT_EQ(item->Funct(), fuConst);
        EXPECT_EQ(item->Evaluate(&FSource.Root())->AsText(), QLatin1String(expr));
    }
}

TEST_F(ExprParser, CleanRemovesOnlyEscapesOfSpecialCharacters)
{
    EXPECT_EQ(Unescaped(QStringLiteral("a\\{b\\}\\:\\|\\x\\")), QStringLiteral("a{b}:|\\x\\"));
}

TEST_F(ExprParser, FunctionNamesPrintAndDecode)
{
    // Adding a function changes this count, so the number has to be updated with the enumeration.
    EXPECT_EQ(TEnumInfo<TFunction>::Count(), 38);
    const struct
    {
        const char *name;
        TFunction funct;
    } cases[] = {
        {"findText", fuFindText}, {"javaScript", fuScript}, {"number", fuAsNumb}, {"float", fuAsFloat},
        {"boolean", fuAsBool},    {"xml", fuAsXml},         {"node", fuAsNode},   {"nodes", fuAsNodes},
        {"parseMd", fuParseMd},   {"with", fuWith},         {"asText", fuAsText},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(TFunctionStrings::AsString(c.funct), QLatin1String(c.name));
        EXPECT_EQ(TFunctionStrings::Decode(QLatin1String(c.name)), c.funct);
    }
    // nodeList is a second name of sort, which prints under its main name. The empty name stands
    // for value, which is why {price} parses as a value call. Unknown names decode to fuNull
    // instead of throwing, and so does asNumb, since the language calls that function number.
    EXPECT_EQ(TFunctionStrings::Decode(QStringLiteral("nodeList")), fuSort);
    EXPECT_EQ(TFunctionStrings::Decode(QString()), fuValue);
    EXPECT_EQ(TFunctionStrings::Decode(QStringLiteral("asNumb")), fuNull);
    EXPECT_EQ(TFunctionStrings::Decode(QStringLiteral("legacy")), fuNull);
}

} // namespace
