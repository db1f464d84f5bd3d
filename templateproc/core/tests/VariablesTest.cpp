/*
 * Exercises the scoped variable store TVariables. The tests fill a store through Add, Apply, SetTo
 * or Incr, mostly with a level number, and read it back by name or through text substitution. A
 * digit after a name reaches outwards: with two declarations of x, x gives the inner one and x2
 * the outer one, unless a variable is really called x2. Leave takes a level's declarations away
 * again, so the order of Add and Leave calls decides what a name means. Refused input is caught as
 * EVarError and compared by its message and by the input it blames.
 */
#include "templateproc/core/store/Zep.Variables.h"
#include "testsupport/Caught.h"

#include <gtest/gtest.h>

namespace {

QString Text(const TVariables &variables, const char *name)
{
    return variables.Find(QString::fromLatin1(name), QStringLiteral("<none>")).toString();
}

TEST(Variables, InnerDeclarationShadowsAndLeavingRestores)
{
    TVariables variables;
    variables.Add(QStringLiteral("x"), QStringLiteral("one"), 1, vAuto);
    variables.Add(QStringLiteral("x"), QStringLiteral("two"), 2, vAuto);
    EXPECT_EQ(Text(variables, "x"), QStringLiteral("two"));
    EXPECT_EQ(Text(variables, "x2"), QStringLiteral("one"));
    variables.Leave(2);
    EXPECT_EQ(Text(variables, "x"), QStringLiteral("one"));
    EXPECT_EQ(Text(variables, "x2"), QStringLiteral("<none>"));
    // The remaining declaration, reachable as x2 while it was shadowed, goes by plain x again.
    EXPECT_EQ(variables.Top()->ContextName(), QStringLiteral("x"));
}

TEST(Variables, PlainNameCoversTheNumberedName)
{
    TVariables variables;
    variables.Add(QStringLiteral("x2"), QStringLiteral("plain"), 1, vAuto);
    variables.Add(QStringLiteral("x"), QStringLiteral("one"), 1, vAuto);
    variables.Add(QStringLiteral("x"), QStringLiteral("two"), 2, vAuto);
    EXPECT_EQ(Text(variables, "x2"), QStringLiteral("plain"));
    // The slash ends the first name. $x2 takes the variable really called x2 rather than the outer
    // x, which would give "one/two".
    EXPECT_EQ(variables.Substitute(QStringLiteral("$x2/$x"), QStringLiteral("value")),
              QStringLiteral("plain/two"));
    // Declaring x again on level 3 moves "one" back to second place, and the numbered name this
    // creates must not displace the plain x2 either.
    variables.Leave(2);
    variables.Add(QStringLiteral("x"), QStringLiteral("again"), 3, vAuto);
    EXPECT_EQ(Text(variables, "x2"), QStringLiteral("plain"));
    variables.Leave(3);
    // Level 1 holds both x2 and the first x. With levels 2 and 3 already left, nothing remains and
    // Top has no entry to return.
    variables.Leave(1);
    EXPECT_EQ(variables.Top(), nullptr);
}

TEST(Variables, NumberedNameDeclaredLaterCoversAndUncovers)
{
    TVariables variables;
    variables.Add(QStringLiteral("x"), QStringLiteral("one"), 1, vAuto);
    variables.Add(QStringLiteral("x"), QStringLiteral("two"), 2, vAuto);
    // The reverse order of the test before: x2 already means the outer x when a variable of that
    // name arrives, and it must mean that again once level 3 is left.
    variables.Add(QStringLiteral("x2"), QStringLiteral("plain"), 3, vAuto);
    EXPECT_EQ(Text(variables, "x2"), QStringLiteral("plain"));
    variables.Leave(3);
    EXPECT_EQ(Text(variables, "x2"), QStringLiteral("one"));
}

TEST(Variables, SameNameTwiceOnOneLevelRaises)
{
    TVariables variables;
    variables.Add(QStringLiteral("x"), 1, 1, vAuto);
    // Shadowing needs a different level; a second x on level 1 is an error. Param names the input
    // at fault, not the variable.
    const EVarError error = Caught<EVarError>([&] { variables.Add(QStringLiteral("x"), 2, 1, vAuto); });
    EXPECT_EQ(error.message(), QStringLiteral("Die Variable \"x\" darf hier nicht überladen werden"));
    EXPECT_EQ(error.Param, QStringLiteral("name"));
    EXPECT_EQ(error.ErrorCode(), HRESULT(0x80040206u));
}

TEST(Variables, Substitute)
{
    TVariables variables;
    variables.Add(QStringLiteral("p"), 5, 1, vAuto);
    variables.Add(QStringLiteral("d"), QStringLiteral("$p"), 1, vAuto);
    EXPECT_EQ(variables.Substitute(QStringLiteral("Preis: $p EUR"), {}), QStringLiteral("Preis: 5 EUR"));
    EXPECT_EQ(variables.Substitute(QStringLiteral("10 $p"), {}), QStringLiteral("10 5"));
    // Replacement is a single pass: the value of d is the text "$p", which is inserted as it
    // stands and not looked up again.
    EXPECT_EQ(variables.Substitute(QStringLiteral("$d and $p"), {}), QStringLiteral("$p and 5"));
    EXPECT_EQ(variables.Substitute(QStringLiteral("no dollar"), {}), QStringLiteral("no dollar"));
    // Three ways to fail: a dollar without a name, a name starting with a digit, and an unknown
    // name. The message quotes the whole text, and Param repeats the caller's second argument.
    for (const char *text : {"a$", "$1", "$unknown x"}) {
        const EVarError error = Caught<EVarError>(
            [&] { variables.Substitute(QString::fromLatin1(text), QStringLiteral("select")); });
        EXPECT_EQ(error.message(),
                  QStringLiteral("Eine passende Variable kann in \"%1\" nicht gefunden werden")
                      .arg(QLatin1String(text)));
        EXPECT_EQ(error.Param, QStringLiteral("select"));
    }
}

TEST(Variables, NameRules)
{
    EXPECT_TRUE(TVariables::IsVariable(QStringLiteral("$a")));
    EXPECT_TRUE(TVariables::IsVariable(QStringLiteral("$_a1")));
    EXPECT_FALSE(TVariables::IsVariable(QStringLiteral("$1a")));
    EXPECT_FALSE(TVariables::IsVariable(QStringLiteral("$")));
    EXPECT_FALSE(TVariables::IsVariable(QStringLiteral("a")));
    EXPECT_FALSE(TVariables::IsVariable(QStringLiteral("$a-b")));
    EXPECT_EQ(Caught<EVarError>([] { TVariables::CheckVarName(QString()); }).message(),
              QStringLiteral("Eine Variable darf nicht unbenannt sein"));
    EXPECT_EQ(Caught<EVarError>([] { TVariables::CheckVarName(QStringLiteral("9a")); }).message(),
              QStringLiteral("Eine Variable darf nicht \"9a\" genannt werden"));
    // Type names are case-sensitive: "cData" is accepted, "CDATA" raises. An empty type means
    // vAuto.
    EXPECT_EQ(TVariables::DecodeType(QStringLiteral("v"), QStringLiteral("lit")), vLiteral);
    EXPECT_EQ(TVariables::DecodeType(QStringLiteral("v"), QStringLiteral("cData")), vCData);
    EXPECT_EQ(TVariables::DecodeType(QStringLiteral("v"), QString()), vAuto);
    const EVarError error =
        Caught<EVarError>([] { TVariables::DecodeType(QStringLiteral("v"), QStringLiteral("CDATA")); });
    EXPECT_EQ(error.message(),
              QStringLiteral("Die Variable \"v\" definiert einen ungültigen Typ: \"CDATA\""));
    EXPECT_EQ(error.Param, QStringLiteral("type"));
}

TEST(Variables, TypeIsResolvedFromTheValue)
{
    TVariables variables;
    // vAuto is settled while adding: the quotation marks turn this text into vCData, whereas plain
    // text and a number become vString. A type that is given, such as vLiteral below, stays even
    // though the value holds markup.
    EXPECT_EQ(variables.Add(QStringLiteral("q"), QStringLiteral("say \"hi\""), 1, vAuto)->VariableType(),
              vCData);
    EXPECT_EQ(variables.Add(QStringLiteral("s"), QStringLiteral("plain"), 1, vAuto)->VariableType(), vString);
    EXPECT_EQ(variables.Add(QStringLiteral("i"), 7, 1, vAuto)->VariableType(), vString);
    EXPECT_EQ(variables.Add(QStringLiteral("l"), QStringLiteral("<b/>"), 1, vLiteral)->VariableType(),
              vLiteral);
}

TEST(Variables, ApplySetToIncrAndReturn)
{
    TVariables variables;
    variables.Apply(QStringLiteral("exitCode"), 1, 2);
    variables.Apply(QStringLiteral("exitCode"), 2, 3);
    EXPECT_EQ(Text(variables, "exitCode"), QStringLiteral("2"));
    EXPECT_EQ(Text(variables, "exitCode2"), QStringLiteral("1"));
    // SetTo changes the innermost declaration in spite of the new level 4. Had it declared another
    // one, exitCode2 would now be 2 instead of 1.
    variables.SetTo(QStringLiteral("exitCode"), 9, 4);
    EXPECT_EQ(Text(variables, "exitCode"), QStringLiteral("9"));
    EXPECT_EQ(Text(variables, "exitCode2"), QStringLiteral("1"));

    // n needs no declaration beforehand. The calls add up to 1 + 1 - 1 + 1 = 2.
    variables.Incr(QStringLiteral("n"), 1);
    variables.Incr(QStringLiteral("n"), 1);
    variables.Decr(QStringLiteral("n"));
    variables.Incr(QStringLiteral("n"), 1);
    EXPECT_EQ(Text(variables, "n"), QStringLiteral("2"));
    variables.Add(QStringLiteral("t"), QStringLiteral("7"), 1, vAuto);
    // Only numbers are counted up; the text "7" stays, although it reads like one.
    variables.Incr(QStringLiteral("t"), 1);
    EXPECT_EQ(Text(variables, "t"), QStringLiteral("7"));

    // The value of a variable called return outlives its level: Leave removes the declaration, but
    // Return still delivers the value.
    variables.Add(QStringLiteral("return"), QStringLiteral("done"), 5, vAuto);
    variables.Leave(5);
    EXPECT_EQ(variables.Return().toString(), QStringLiteral("done"));
}

TEST(Variables, PredefinedAndLookups)
{
    TVariables variables;
    variables.Init();
    // A second Init must not fail on the names the first one declared, although Add refuses a name
    // twice on one level.
    variables.Init();
    EXPECT_EQ(Text(variables, "quot"), QStringLiteral("&quot;"));
    EXPECT_EQ(Text(variables, "nl"), QStringLiteral("&#13; &#10;"));
    variables.Add(QStringLiteral("n"), QStringLiteral("NULL:x"), 1, vAuto);
    // n is declared, yet its value "NULL:x" counts as no value.
    EXPECT_FALSE(variables.HasValue(QStringLiteral("$n")));
    EXPECT_TRUE(variables.HasValue(QStringLiteral("$lt")));
    QString value;
    EXPECT_TRUE(variables.GetVar(QStringLiteral("$lt"), value));
    EXPECT_EQ(value, QStringLiteral("&lt;"));
    // GetVar expects the dollar sign, while Find takes the bare name. On failure it empties the
    // string, which still held "&lt;" from the call before.
    EXPECT_FALSE(variables.GetVar(QStringLiteral("lt"), value));
    EXPECT_TRUE(value.isEmpty());
    EXPECT_TRUE(variables.IsDefined(QStringLiteral("$gt")));
    EXPECT_TRUE(variables.Find(QStringLiteral("apos")));
    // Clear takes the predefined names away too, not just those added later.
    variables.Clear();
    EXPECT_FALSE(variables.Find(QStringLiteral("apos")));
}

} // namespace
