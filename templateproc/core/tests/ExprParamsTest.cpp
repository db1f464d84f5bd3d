/*
 * Checks how the attributes and text of one rule element become a parameter list and how that list
 * answers for values. A test picks a child of rules by position, the fixture appends and prepares
 * it, and the list is then asked with the source's root context, so that an expression such as
 * price reads the sample's own elements. Further tests build a list by hand for the name errors,
 * write parameters back to an element, and evaluate expressions without a list.
 */
#include "ExprTestSource.h"

#include "templateproc/core/expr/Zep.Params.h"
#include "testsupport/Caught.h"

#include <libxml/tree.h>

#include <gtest/gtest.h>

using namespace Functs;

namespace {

// Tests address the rules by position, so a rule inserted in the middle shifts the index of those
// after it. The price, title and item elements supply the values the expectations name.
const char *const Sample = R"(<data xmlns:zel="urn:xslt-zel">
  <price>5</price><title>T</title><item>a</item>
  <rules>
    <zel:content _select="item" value="price"/>
    <zel:content value="" select="item"/>
    <zel:content>title</zel:content>
    <zel:content default="price"/>
    <zel:content/>
    <zel:content sort="x" Sort="y"/>
    <zel:content value="a" value2="b"/>
    <zel:content>set{select:=item||sort:=price}</zel:content>
    <zel:content select="x">set{select:=item}</zel:content>
    <zel:content value="nothing" default="price"/>
    <zel:content value="item" key="price" order="desc"/>
  </rules>
</data>)";

class ExprParams : public ::testing::Test
{
protected:
    xmlNode *Rule(int index) { return FSource.Select(QStringLiteral("rules/*[%1]").arg(index + 1)); }
    // The parameters of the rule element at index, prepared unless asked not to.
    std::unique_ptr<TParamList> Params(int index, bool prepare = true)
    {
        auto params = std::make_unique<TParamList>();
        params->Append(Rule(index));
        // The duplicate test leaves this step out, because there Prepare itself has to throw
        // inside the caught lambda.
        if (prepare)
            params->Prepare(&FSource, &FSource.Root());
        return params;
    }

    TExprTestSource FSource{Sample};
};

TEST_F(ExprParams, DisabledParametersAreNotFoundButCountAsAsked)
{
    const auto params = Params(0);
    TParameter *found = nullptr;
    EXPECT_FALSE(params->Find(parSelect, found));
    // Validate refuses parameters that were not asked for, as NameErrors shows. The lookup of
    // select came back false, yet no complaint follows for the disabled _select.
    EXPECT_NO_THROW(params->Validate());
    EXPECT_EQ(params->Value(&FSource.Root(), QString())->AsValue(), QStringLiteral("5"));

    // An empty attribute counts as absent: value="" is not found, while select beside it is.
    const auto empty = Params(1);
    EXPECT_FALSE(empty->Find(parValue, found));
    EXPECT_TRUE(empty->Find(parSelect, found));
    EXPECT_EQ(found->AsExpr(), QStringLiteral("item"));
}

TEST_F(ExprParams, MainValueFromTextDefaultOrCaller)
{
    EXPECT_EQ(Params(2)->Value(&FSource.Root(), QString())->AsValue(), QStringLiteral("T"));
    EXPECT_EQ(Params(3)->Value(&FSource.Root(), QString())->AsValue(), QStringLiteral("5"));
    // Rule 4 has neither attributes nor text, so the expression passed by the caller is evaluated.
    // The list then holds it as one parameter named parDefault.
    const auto bare = Params(4);
    TFunctItem *caller = bare->Value(&FSource.Root(), QStringLiteral("title"));
    EXPECT_EQ(caller->AsValue(), QStringLiteral("T"));
    EXPECT_EQ(bare->Count(), 1);
    EXPECT_EQ(bare->Item(0)->Name(), parDefault);
    // With nothing to evaluate the list still returns an item, one that reports null, so the
    // result can be dereferenced.
    TFunctItem *none = Params(4)->Value(&FSource.Root(), QString());
    EXPECT_TRUE(none->IsNull());
    EXPECT_TRUE(none->AsText().isEmpty());
    // The item of the first call is kept under parTitle. The second call passes an empty default
    // and still gets the same pointer.
    const auto named = Params(4);
    TFunctItem *first = named->Value(&FSource.Root(), parTitle, QStringLiteral("title"));
    EXPECT_EQ(named->Value(&FSource.Root(), parTitle, QString()), first);
}

TEST_F(ExprParams, MissingValueFallsBackToTheDefaultParameter)
{
    // The sample has no element called nothing, so value="nothing" yields no value and
    // default="price" gives 5.
    const auto params = Params(9);
    EXPECT_EQ(params->Value(&FSource.Root(), QString())->AsValue(), QStringLiteral("5"));
}

TEST_F(ExprParams, NameErrors)
{
    // Names are case-sensitive: sort is a known name, and the message complains of Sort alone.
    EXPECT_EQ(Caught<ERuleError>([&] { Params(5); }).message(),
              QStringLiteral("Der Parameter \"Sort\" existiert nicht"));
    EXPECT_EQ(Caught<ERuleError>([&] { Params(6); }).message(),
              QStringLiteral("Der Parameter \"value2\" existiert nicht"));
    auto list = std::make_unique<TParamList>();
    list->Prepare(&FSource, &FSource.Root());
    list->Add(std::make_unique<TParameter>(QStringLiteral("select"), QStringLiteral("a")));
    // An active and a disabled parameter of one name may stand together; a second active select is
    // refused.
    list->Add(std::make_unique<TParameter>(QStringLiteral("_select"), QStringLiteral("b")));
    EXPECT_EQ(Caught<ERuleError>([&] {
                  list->Add(std::make_unique<TParameter>(QStringLiteral("select"), QStringLiteral("c")));
              }).message(),
              QStringLiteral("Parameter \"select\" erscheint mehrmals"));
    // select has not been asked for yet, so Validate rejects it. Touch then marks it as asked
    // without reading it, and the same check passes.
    EXPECT_EQ(Caught<ERuleError>([&] { list->Validate(); }).message(),
              QStringLiteral("Parameter \"select\" hier nicht definiert"));
    list->Touch({parSelect});
    EXPECT_NO_THROW(list->Validate());
    // An unknown name given as text leads to the default here, not to an exception.
    EXPECT_EQ(list->AsExpr(QStringLiteral("nonsense"), QStringLiteral("dflt")), QStringLiteral("dflt"));
    EXPECT_EQ(list->AsExpr(QStringLiteral("select"), QStringLiteral("dflt")), QStringLiteral("a"));
}

TEST_F(ExprParams, SetAsMainValueBecomesParameters)
{
    // The labels inside set turn into parameters of their own: select becomes item, and sort is
    // another name of parKey, so asking for parKey evaluates price to 5. The value parameter that
    // held the set is gone afterwards.
    const auto params = Params(7);
    TParameter *found = nullptr;
    ASSERT_TRUE(params->Find(parSelect, found));
    EXPECT_EQ(found->AsExpr(), QStringLiteral("item"));
    EXPECT_EQ(params->Value(&FSource.Root(), parKey, QString())->AsValue(), QStringLiteral("5"));
    EXPECT_FALSE(params->Find(parValue, found));

    // The attribute select and the label select collide only when Prepare unpacks the set, so
    // appending the rule passes without error.
    const auto twice = Params(8, false);
    EXPECT_EQ(Caught<ERuleError>([&] { twice->Prepare(&FSource, &FSource.Root()); }).message(),
              QStringLiteral("Parameter \"select\" erscheint mehrmals"));
}

TEST_F(ExprParams, NodeSetUsesKeyAndOrderOnDemand)
{
    const auto params = Params(10);
    TFunctItem *set = params->Value(&FSource.Root(), QString())->AsNodeSet();
    ASSERT_TRUE(set);
    EXPECT_EQ(set->GetCount(), 1);
    // The test never asks for key or order by name. Validate comes last, since reading the value
    // as a node set is what makes them count as asked.
    EXPECT_NO_THROW(params->Validate());
}

TEST_F(ExprParams, ParametersWrittenBackInTheTemplateNamespace)
{
    const auto params = Params(1);
    // The target has no attributes of its own, so whatever is found on it afterwards was written
    // by GetParams. The empty value of rule 1 must leave no attribute behind.
    xmlNode *target = FSource.Select(QStringLiteral("price"));
    params->GetParams(target);
    xmlChar *select = xmlGetNsProp(target, reinterpret_cast<const xmlChar *>("select"),
                                   reinterpret_cast<const xmlChar *>("urn:xslt-zel"));
    EXPECT_EQ(QString::fromUtf8(reinterpret_cast<const char *>(select)), QStringLiteral("item"));
    // xmlGetNsProp returns a copy that the caller has to free.
    xmlFree(select);
    EXPECT_EQ(xmlGetNsProp(target, reinterpret_cast<const xmlChar *>("value"),
                           reinterpret_cast<const xmlChar *>("urn:xslt-zel")),
              nullptr);
}

TEST_F(ExprParams, StandAloneExpressions)
{
    // ExprString puts the value of the braces into the text around them. ExprValue takes the whole
    // text as the expression: the bare name yields T, the braced one an empty text.
    EXPECT_EQ(TExplorer::ExprString(QStringLiteral("a {price}"), &FSource, &FSource.Root()),
              QStringLiteral("a 5"));
    EXPECT_EQ(TExplorer::ExprValue(QStringLiteral("{title}"), &FSource, &FSource.Root()), QString());
    EXPECT_EQ(TExplorer::ExprValue(QStringLiteral("title"), &FSource, &FSource.Root()), QStringLiteral("T"));
}

} // namespace
