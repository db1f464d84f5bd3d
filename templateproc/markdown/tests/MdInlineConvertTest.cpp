#include "templateproc/markdown/Md.Markdown.h"

#include "foundation/base/Exceptions.h"
#include "foundation/registry/tests/QtPrinters.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace Markdown::Testing {
namespace {

// Whole documents through the converter: definitions anywhere in the document, macros and includes.
// Whether a paragraph keeps its "p" is the block generators' matter: the texts compared here leave the
// "p" tags out.
class InlineConvert : public ::testing::Test
{
protected:
    InlineConvert() { FMarkdown.SetOptions(u"OmitXmlDecl"_qs); }

    QString Transform(const QString &Source)
    {
        QString xhtml = FMarkdown.Transform(Source);
        if (xhtml.startsWith(QChar(0xFEFF)))
            xhtml.remove(0, 1);
        return xhtml.remove(u"<p>"_qs).remove(u"</p>"_qs);
    }

    void WriteFile(const QString &Name, const QByteArray &Text)
    {
        QFile file(FDir.filePath(Name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Text);
    }

    QTemporaryDir FDir;
    TMarkdown FMarkdown;
};

TEST_F(InlineConvert, ReferencesResolveAgainstDefinitionsFurtherDown)
{
    EXPECT_EQ(
        Transform(u"See [the site][Site] and *[HTML].\n\n[site]: http://x \"X\"\n*[html]: Hyper Text\n"_qs),
        u"<body>See <a href=\"http://x\" title=\"X\">the site</a> and "
        u"<abbr title=\"Hyper Text\">HTML</abbr>.</body>"_qs);
}

TEST_F(InlineConvert, EmphasisSpansTheLinesOfAParagraph)
{
    EXPECT_EQ(Transform(u"*one\ntwo*\n"_qs), u"<body><em>onetwo</em></body>"_qs);
}

TEST_F(InlineConvert, MacrosOfTheDocumentAndFromOutsideAreExpanded)
{
    FMarkdown.AddMacro(u"Outer"_qs, u"from *outside*"_qs);
    EXPECT_EQ(Transform(u"[[m]]:\n    Hello\n\nSay [[M]] and [[outer]].\n"_qs),
              u"<body>Say Hello and from <em>outside</em>.</body>"_qs);
    FMarkdown.ClearMacros();
    EXPECT_EQ(Transform(u"Say [[outer]].\n"_qs), u"<body>Say [[outer]].</body>"_qs);
}

TEST_F(InlineConvert, BlockMacrosExpandMacrosAndIncludeFiles)
{
    ASSERT_TRUE(FDir.isValid());
    WriteFile(u"part.md"_qs, "Part *one*\n");
    FMarkdown.SetIncludePath(FDir.path());
    const struct
    {
        QString Source;
        QString Expected;
    } cases[] = {
        {u"[[m]]:\n    Hello\n\n[[m]]\n"_qs, u"<body>Hello</body>"_qs},
        {u"[[]] <part.md>\n"_qs, u"<body>Part <em>one</em></body>"_qs},
        {u"[[p]] <part.md>\n"_qs, u"<body>Part <em>one</em></body>"_qs},
        // A link definition of the name gives the file.
        {u"[part]: part.md\n\n[[part]]\n"_qs, u"<body>Part <em>one</em></body>"_qs},
        // Empty brackets without a path are no macro; an unknown name shows its source.
        {u"[[]]\n"_qs, u"<body>[[]]</body>"_qs},
        {u"[[none]]\n"_qs, u"<body>[[none]]</body>"_qs},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Source.toStdString());
        EXPECT_EQ(Transform(c.Source), c.Expected);
    }
}

TEST_F(InlineConvert, UnresolvedReferencesShowTheirSourceWithoutControlCharacters)
{
    // The source text of a reference that resolves to nothing comes back as text; a control character in it
    // must vanish as on the text path, or the XML writer refuses the document.
    const struct
    {
        QString Source;
        QString Expected;
    } cases[] = {
        {u"[x\u0001][none]\n"_qs, u"<body>[x][none]</body>"_qs},
        {u"![a\u0002b][none]\n"_qs, u"<body>![ab][none]</body>"_qs},
        {u"[x][no\u0001ne]\n"_qs, u"<body>[x][none]</body>"_qs},
        {u"[x\ny][none]\n"_qs, u"<body>[xy][none]</body>"_qs},
        {u"[[no\u0001ne]]\n"_qs, u"<body>[[none]]</body>"_qs},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Source.toStdString());
        EXPECT_EQ(Transform(c.Source), c.Expected);
    }
}

TEST_F(InlineConvert, AnIncludedFileSeesTheDefinitionsOfTheDocument)
{
    ASSERT_TRUE(FDir.isValid());
    WriteFile(u"links.md"_qs, "Go [home][h].\n");
    FMarkdown.SetIncludePath(FDir.path());
    EXPECT_EQ(Transform(u"[[]] <links.md>\n\n[h]: http://home\n"_qs),
              u"<body>Go <a href=\"http://home\">home</a>.</body>"_qs);
}

TEST_F(InlineConvert, AMissingIncludeFileFailsTheConversion)
{
    ASSERT_TRUE(FDir.isValid());
    FMarkdown.SetIncludePath(FDir.path());
    EXPECT_THROW(Transform(u"[[]] <missing.md>\n"_qs), EReadError);
}

TEST_F(InlineConvert, FootnoteReferencesLinkToTheFootnoteList)
{
    const QString xhtml = Transform(u"Text[^a].\n\n[^a]: The note.\n"_qs);
    EXPECT_TRUE(xhtml.startsWith(
        u"<body>Text<a href=\"#fn-a\" role=\"doc-footref\" id=\"fb-a\"><sup>[a]</sup></a>."_qs))
        << xhtml.toStdString();
    EXPECT_TRUE(xhtml.contains(u"id=\"fn-a\""_qs)) << xhtml.toStdString();
}

} // namespace
} // namespace Markdown::Testing
