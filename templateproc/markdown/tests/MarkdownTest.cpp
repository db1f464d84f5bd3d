#include "templateproc/markdown/Md.Markdown.h"

#include "templateproc/markdown/Md.Element.h"

#include <gtest/gtest.h>

using namespace Markdown;

TEST(MarkdownOptionsTest, OptionTexts)
{
    struct TCase
    {
        QString text;
        TMdOptions options;
    };
    const std::vector<TCase> cases = {
        {"NoTrimEmpty, TrimFormat", TMdOptions{moNoTrimEmpty, moTrimFormat}},
        {"NoTrimEmpty -TrimFormat", TMdOptions{moNoTrimEmpty}},
        {"AddHtmlNs+OmitXmlDecl", TMdOptions{moAddHtmlNs, moOmitXmlDecl}},
        {"", TMdOptions{}},
        {"MdInBlockHTML NoUnderscore NoTrimText NoTrimLine NoTrimElement",
         TMdOptions{moMdInBlockHTML, moNoUnderscore, moNoTrimText, moNoTrimLine, moNoTrimElement}},
    };
    TMarkdown converter;
    EXPECT_EQ(converter.Options(), TMdOptions{}) << "empty after construction";
    for (const TCase &test : cases) {
        converter.SetOptions(test.text);
        EXPECT_EQ(converter.Options(), test.options) << qPrintable(test.text);
    }
    EXPECT_THROW(converter.SetOptions(QStringLiteral("notrimempty")), EEnumError) << "letter case counts";
    EXPECT_THROW(converter.SetOptions(QStringLiteral("NoTrimEmpty Unknown")), EEnumError);
}

TEST(MarkdownOptionsTest, ElementClassSwitchFollowsTheOption)
{
    TMarkdown converter;
    converter.SetOptions(QStringLiteral("AddElementClass"));
    EXPECT_TRUE(ElementClassEnabled);
    converter.SetOptionSet(TMdOptions{moTrimFormat});
    EXPECT_FALSE(ElementClassEnabled);
}
