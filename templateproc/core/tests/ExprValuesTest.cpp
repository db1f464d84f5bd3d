/*
 * Checks the value objects behind expression results and the name tables for order and parameters,
 * without parsing or evaluating an expression. Values are built directly from texts, numbers or
 * lists and then read as boolean, number, variant, text or node, so each conversion can be seen
 * alone. The later tests decode names in both directions and look at what the errors carry.
 */
#include "templateproc/core/base/Zep.Param.Types.h"
#include "templateproc/core/expr/Zep.Funct.Types.h"
#include "templateproc/core/source/Zep.Source.h"
#include "testsupport/Caught.h"

#include <QDateTime>
#include <QLocale>

#include <libxml/tree.h>

#include <gtest/gtest.h>

namespace {

TEST(ExprValues, TextsReadAsBoolean)
{
    // Case and surrounding blanks are ignored. The comparison is with words and not by number: 0
    // is false, but 0.0 is true like any other text not known as false. An empty text is false.
    const struct
    {
        const char *text;
        bool value;
    } cases[] = {
        {"falsch", false}, {"  OFF  ", false}, {"0", false}, {"", false},   {" nein ", false},
        {"wahr", true},    {"T", true},        {"1", true},  {"0.0", true}, {"-1", true},
        {"falsely", true}, {"abc", true},      {"2", true},  {"ja", true},
    };
    for (const auto &c : cases) {
        TDataString data(QString::fromUtf8(c.text));
        EXPECT_EQ(data.FetchBoolean(), c.value) << c.text;
    }
    bool word = true;
    // ScanBool returns whether the text is a boolean word at all; falsely is none, although
    // FetchBoolean above reads it as true.
    EXPECT_FALSE(TDataString::ScanBool(QStringLiteral("falsely"), word));
}

TEST(ExprValues, TextsReadAsNumbersInEveryLocale)
{
    // A default-constructed QLocale copies the current default, which is put back at the end. The
    // loop uses only expectations that continue after a failure, so the restoring line is reached.
    const QLocale saved;
    for (const char *locale : {"de_DE", "en_US"}) {
        QLocale::setDefault(QLocale(QLatin1String(locale)));
        // Whole numbers are cut towards zero, so -3.7 gives -3, and a value beyond int stops at
        // 2147483647 while the real number keeps it. Dates become day numbers, with noon adding
        // 0.5. Comma and point both mark decimals, so 1,234.5 is unreadable and gives 0. The
        // hexadecimal forms count only for the whole number: $10 is 16 but 0.0.
        const struct
        {
            const char *text;
            int number;
            double real;
        } cases[] = {
            {"42", 42, 42.0},    {"3,7", 3, 3.7},
            {"3.7", 3, 3.7},     {"-3.7", -3, -3.7},
            {"ja", 1, 1.0},      {"nein", 0, 0.0},
            {"true", 1, 1.0},    {"2024-01-31", 45322, 45322.0},
            {"12abc", 0, 0.0},   {"2,5", 2, 2.5},
            {"$10", 16, 0.0},    {"0x10", 16, 0.0},
            {"1,234.5", 0, 0.0}, {"2024-01-31T12:00", 45322, 45322.5},
            {"1e400", 0, 0.0},   {"99999999999", 2147483647, 99999999999.0},
        };
        for (const auto &c : cases) {
            TDataString data(QLatin1String(c.text));
            EXPECT_EQ(data.FetchNumber(), c.number) << c.text << " " << locale;
            EXPECT_DOUBLE_EQ(data.FetchFloat(), c.real) << c.text << " " << locale;
        }
        // The text always uses a decimal point, even under the German locale.
        EXPECT_EQ(TDataFloat(2.5).FetchText(), QStringLiteral("2.5")) << locale;
    }
    QLocale::setDefault(saved);
}

TEST(ExprValues, TextsAsTypedVariants)
{
    EXPECT_EQ(TDataString(QStringLiteral("7")).FetchVariant().typeId(), QMetaType::Int);
    EXPECT_EQ(TDataString(QStringLiteral("7.5")).FetchVariant(), QVariant(7.5));
    EXPECT_EQ(TDataString(QStringLiteral("yes")).FetchVariant(), QVariant(true));
    // FetchVariant turns a date into its day number, whereas TextToVariant below keeps a date with
    // time as a QDateTime.
    const QVariant date = TDataString(QStringLiteral("2024-01-31")).FetchVariant();
    EXPECT_EQ(date.typeId(), QMetaType::LongLong);
    EXPECT_EQ(date.toLongLong(), 45322);
    EXPECT_EQ(TDataString(QStringLiteral("abc")).FetchVariant(), QVariant(QStringLiteral("abc")));
    EXPECT_TRUE(TDataString(QString()).FetchVariant().isNull());
    EXPECT_FALSE(TDataString(QString()).IsValid());

    // TextToVariant reads 0815 as decimal 815, losing the leading zero. It does not trim, so "True
    // " remains text, as do 30 February, which is no date, and 0x10, which FetchNumber reads as
    // 16.
    EXPECT_EQ(TextToVariant(QStringLiteral("0815")), QVariant(815));
    EXPECT_EQ(TextToVariant(QStringLiteral("3,5")), QVariant(3.5));
    EXPECT_EQ(TextToVariant(QStringLiteral("TRUE")), QVariant(true));
    EXPECT_EQ(TextToVariant(QStringLiteral("True ")).typeId(), QMetaType::QString);
    EXPECT_EQ(TextToVariant(QStringLiteral("2024-02-30")).typeId(), QMetaType::QString);
    EXPECT_EQ(TextToVariant(QStringLiteral("2024-02-29T10:15")).typeId(), QMetaType::QDateTime);
    EXPECT_EQ(TextToVariant(QStringLiteral("0x10")).typeId(), QMetaType::QString);
}

TEST(ExprValues, BooleanWritesItsOwnWord)
{
    TDataString ja(QStringLiteral("ja"));
    const auto data = TDataBool::CreateFrom(&ja);
    // The word read is not kept: ja is stored as a boolean and written back as true.
    EXPECT_EQ(data->FetchText(), QStringLiteral("true"));
    EXPECT_EQ(data->FetchVariant(), QVariant(true));
    EXPECT_EQ(TDataBool(false).FetchText(), QStringLiteral("false"));
    EXPECT_EQ(TDataNumb(-12).FetchText(), QStringLiteral("-12"));
    // Creating from a null pointer still returns an object, one that reports itself invalid.
    EXPECT_FALSE(TDataNumb::CreateFrom(nullptr)->IsValid());
}

TEST(ExprValues, SingleValuesMakeTextNodes)
{
    TDataString data(QStringLiteral("a<b"));
    // Each call makes a new text node, so a caller may attach one without affecting another. The
    // text goes in as it is, and < comes back unescaped.
    xmlNode *first = data.FetchNode();
    xmlNode *second = data.FetchNode();
    ASSERT_TRUE(first);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->type, XML_TEXT_NODE);
    EXPECT_EQ(NodeText(first), QStringLiteral("a<b"));
    const TNodeListRef list = data.FetchNodeList();
    ASSERT_EQ(list->length(), 1);
    EXPECT_EQ(NodeText(list->item(0)), QStringLiteral("a<b"));
    // A null text yields no node, not an empty one.
    EXPECT_EQ(TDataString(QString()).FetchNode(), nullptr);
}

TEST(ExprValues, ListsAndNodeLists)
{
    // An empty node list is not valid and reads as empty text, null variant and null node; only
    // the report still shows its length.
    TDataNodeList empty(std::make_shared<TXMLDOMNodeList>());
    EXPECT_FALSE(empty.IsValid());
    EXPECT_TRUE(empty.FetchText().isEmpty());
    EXPECT_TRUE(empty.FetchVariant().isNull());
    EXPECT_EQ(empty.FetchNode(), nullptr);
    EXPECT_EQ(empty.FetchReport(), QStringLiteral("<[0]>"));

    TDataString a(QStringLiteral("a"));
    TDataString b(QStringLiteral("b"));
    // The list refers to a and b by address, so they are declared first and outlive it. As text
    // the parts are joined without a separator, while the variant and the node list keep them
    // apart.
    TDataList list({&a, &b});
    EXPECT_EQ(list.FetchText(), QStringLiteral("ab"));
    const QVariantList values = list.FetchVariant().toList();
    ASSERT_EQ(values.size(), 2);
    EXPECT_EQ(values[1], QVariant(QStringLiteral("b")));
    EXPECT_EQ(list.FetchNodeList()->length(), 2);
}

TEST(ExprValues, OrderNames)
{
    // No order given means ascending; an unknown word throws instead of falling back to it.
    EXPECT_EQ(TOrderStrings::Decode(QString()), oAscending);
    EXPECT_EQ(TOrderStrings::Decode(QStringLiteral("asc")), oAscending);
    EXPECT_EQ(TOrderStrings::Decode(QStringLiteral("descending")), oDescending);
    EXPECT_EQ(TOrderStrings::Decode(QStringLiteral("desc")), oDescending);
    const EFunctError error = Caught<EFunctError>([] { TOrderStrings::Decode(QStringLiteral("down")); });
    EXPECT_EQ(error.message(), QStringLiteral("\"down\" ist ungültiges Ordnungskriterium"));
    EXPECT_EQ(error.Param(), parOrder);
    // The literal is unsigned and too large for int, so it is converted before it is compared with
    // the signed error code.
    EXPECT_EQ(error.ErrorCode(), int(0x80040205u));
}

TEST(ParamNames, SixtyTwoNamesDecodeBothWays)
{
    EXPECT_EQ(TEnumInfo<TParamName>::Count(), 62);
    int named = 0;
    for (TParamName name : TParamStrings::List()) {
        // parNone is part of the enumeration but has no name that can be decoded, which is why 61
        // of the 62 are checked.
        if (name == parNone)
            continue;
        ++named;
        // Starting from true proves that Decode writes the flag and does not merely leave it
        // alone.
        bool disabled = true;
        EXPECT_EQ(TParamStrings::Decode(TParamStrings::AsString(name), disabled), name);
        EXPECT_FALSE(disabled);
    }
    EXPECT_EQ(named, 61);
    EXPECT_EQ(TParamStrings::AsString(parExplicitOutput), QStringLiteral("explicitOutput"));
    EXPECT_EQ(TParamStrings::AsString(parMarginLeft), QStringLiteral("marginLeft"));
    EXPECT_EQ(TParamStrings::AsString(parAutoSize), QStringLiteral("autoSize"));
}

TEST(ParamNames, FurtherNamesDisabledAndUnknown)
{
    bool disabled = true;
    // sort is a second name of parKey, and an empty name means parValue.
    EXPECT_EQ(TParamStrings::Decode(QStringLiteral("sort"), disabled), parKey);
    EXPECT_EQ(TParamStrings::Decode(QString(), disabled), parValue);
    EXPECT_FALSE(disabled);
    EXPECT_EQ(TParamStrings::Decode(QStringLiteral("_select"), disabled), parSelect);
    EXPECT_TRUE(disabled);
    for (const char *text : {"Sort", "_Sort", "none"}) {
        const ERuleError error =
            Caught<ERuleError>([&] { TParamStrings::Decode(QLatin1String(text), disabled); });
        // The message names the parameter without the underscore that disables it: the comparison
        // counts as 1 for _Sort, so mid drops one character, and as 0 for the others.
        EXPECT_EQ(error.message(), QStringLiteral("Der Parameter \"%1\" existiert nicht")
                                       .arg(QLatin1String(text).mid(text[0] == '_')));
    }
    // DecodeSave answers an unknown name with parNone where Decode throws.
    EXPECT_EQ(TParamStrings::DecodeSave(QStringLiteral("Sort")), parNone);
    EXPECT_EQ(ExplicitParamName(parOutput), parExplicitOutput);
    EXPECT_EQ(ExplicitParamName(parInput), parExplicitInput);
    EXPECT_EQ(ExplicitParamName(parTitle), parNone);
}

TEST(ParamNames, ErrorsCarryTheParameter)
{
    const EFunctError error(QStringLiteral("m"), QStringLiteral("d"), parSelect);
    EXPECT_EQ(error.Param(), parSelect);
    EXPECT_EQ(error.Details(), QStringList{QStringLiteral("d")});
    // The outer error takes its message from the wrapped one but reports its own parameter,
    // parKey, and not the inner parSelect.
    const EOuterParamError outer(std::make_exception_ptr(error), parKey);
    EXPECT_EQ(outer.message(), QStringLiteral("m"));
    EXPECT_EQ(outer.Param(), parKey);
}

} // namespace
